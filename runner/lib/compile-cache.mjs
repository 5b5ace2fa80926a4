// Node.js keeps the compiled code of the modules it loads in the data
// folder, so that neither the engine nor a run process compiles its own
// modules again at each start. Only the modules loaded after this call are
// kept: a program that uses it loads the rest of itself afterwards.
import { enableCompileCache, flushCompileCache } from 'node:module'
import { join } from 'node:path'

/**
 * Starts keeping compiled modules in `dataDir`, in the folder `part` of
 * the cache where given; a folder that cannot be used only costs the speed.
 * V8 refuses code compiled under other flags, so processes that compile
 * under other flags each keep their own.
 */
export function keepCompiledModules(dataDir, part = '') {
  enableCompileCache(join(dataDir, 'compile-cache', part))
}

/**
 * Writes what has been compiled so far: a process may end by a signal, and
 * Node.js writes the cache only at a normal exit.
 */
export function writeCompiledModules() {
  flushCompileCache()
}

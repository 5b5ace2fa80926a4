// Node.js keeps the compiled code of the modules it loads in the data
// folder, so that neither the engine nor a run process compiles its own
// modules again at each start. Only the modules loaded after this call are
// kept: a program that uses it loads the rest of itself afterwards.
import { enableCompileCache, flushCompileCache } from 'node:module'
import { join } from 'node:path'
import { dataDirectory } from './data-dir.mjs'

/** Starts keeping compiled modules in `dataDir`; a folder that cannot be used only costs the speed. */
export function keepCompiledModules(dataDir = dataDirectory()) {
  enableCompileCache(join(dataDir, 'compile-cache'))
}

/**
 * Writes what has been compiled so far: a process may end by a signal, and
 * Node.js writes the cache only at a normal exit.
 */
export function writeCompiledModules() {
  flushCompileCache()
}

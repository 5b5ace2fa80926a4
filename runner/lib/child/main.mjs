// A run process starts here: it keeps its modules compiled in the data
// folder, loads its run-time (./run-process.mjs), writes what it compiled,
// and only then tells the engine that it is ready, the one message it sends
// before its run, which it then waits for.
import { setFlagsFromString } from 'node:v8'
import { keepCompiledModules, writeCompiledModules } from '../compile-cache.mjs'
import { dataDirectory } from '../data-dir.mjs'

const NODE_MODULES = ['node:fs', 'node:module', 'node:net', 'node:os', 'node:path', 'node:url', 'node:util', 'node:vm']

keepCompiledModules(dataDirectory(), 'runs')
// Node.js's own modules that the run-time uses, loaded first as Node.js
// keeps them compiled: compiled again under the flags below, they would make
// a spare's start about a third slower.
await Promise.all(NODE_MODULES.map((name) => import(name)))
// V8 compiles a function at its first call, which for the run-time's
// functions is in the run: about a millisecond of each run's answer. A spare
// waits anyway, so the run-time is compiled whole as it loads, and kept
// apart from the engine's lazily compiled modules; the user's code is
// compiled lazily again.
setFlagsFromString('--no-lazy')
let runProcess
try {
  runProcess = await import('./run-process.mjs')
} finally {
  setFlagsFromString('--lazy')
}
writeCompiledModules()
const { send } = await import('./channel.mjs')
send({ t: 'ready' })
runProcess.serveRun()

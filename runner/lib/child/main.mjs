// A run process starts here: it keeps its modules compiled in the data
// folder, loads its run-time (./run-process.mjs), writes what it compiled,
// and only then tells the engine that it is ready, the one message it sends
// before its run.
import { keepCompiledModules, writeCompiledModules } from '../compile-cache.mjs'

keepCompiledModules()
await import('./run-process.mjs')
writeCompiledModules()
const { send } = await import('./channel.mjs')
send({ t: 'ready' })

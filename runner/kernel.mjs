// The engine: reads one JSON message per line on standard input and writes
// one JSON message per line on standard output, until its input ends.
import { dataDirectory, makePrivateDirectory } from './lib/data-dir.mjs'
import { keepCompiledModules } from './lib/compile-cache.mjs'

// The host stops a lingering engine 1 s after closing its input; leave
// before that even when a queued write hangs.
const EXIT_DEADLINE_MS = 800

const dataDir = dataDirectory()
let dataDirError = null
try {
  makePrivateDirectory(dataDir)
} catch (error) {
  // Requests that need the folder fail with their own system errors.
  dataDirError = error
}
keepCompiledModules(dataDir)
const { emit, flushOutput, readMessages, waitForRoom } = await import('./lib/protocol.mjs')
const { createEngine } = await import('./lib/engine.mjs')

const engine = createEngine({ dataDir, emit, waitForRoom })
engine.log.write(`engine started: Node.js ${process.versions.node}, process ${process.pid}`)
if (dataDirError) engine.log.write(`cannot create the data folder: ${dataDirError.message}`)

process.on('unhandledRejection', (reason) => {
  engine.log.write(`unhandled rejection: ${/** @type {{ stack?: string }} */ (reason)?.stack ?? reason}`)
})
process.on('uncaughtException', (error) => {
  // The engine's state is unknown now: record why, then stop and let the
  // host start a fresh one.
  process.stderr.write(`tessik engine: ${error?.stack ?? error}\n`)
  engine.log.write(`engine failure: ${error?.stack ?? error}`)
  engine.log.idle().finally(() => process.exit(70))
})
// The host ends the engine by closing its input, then with SIGKILL; any other
// program's signal that would end it, or stop it (its input would then
// fill), is ignored. A listener on SIGUSR1 also keeps Node.js from opening
// its inspector, which would let any local program run code in the engine.
for (const signal of [
  'SIGHUP',
  'SIGINT',
  'SIGQUIT',
  'SIGTERM',
  'SIGUSR1',
  'SIGUSR2',
  'SIGALRM',
  'SIGVTALRM',
  'SIGPROF',
  'SIGIO',
  'SIGPWR',
  'SIGSTKFLT',
  'SIGXCPU',
  'SIGXFSZ',
  'SIGTSTP',
  'SIGTTIN',
  'SIGTTOU',
]) {
  process.on(signal, () => {})
}
process.stdout.on('error', () => {
  // The host is gone; nobody reads the answers any more.
  process.exit(0)
})

await readMessages(
  process.stdin,
  (msg) => engine.receive(msg),
  (line) => engine.malformed(line),
)
setTimeout(() => process.exit(0), EXIT_DEADLINE_MS)
engine.log.write('engine stopping: input ended')
await engine.shutdown()
await flushOutput()
process.exit(0)

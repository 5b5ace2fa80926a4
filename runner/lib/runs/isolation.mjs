// Where run processes live: each in a PID namespace of its own, made through
// an unprivileged user namespace. From there a run cannot name the engine or
// another run, so no signal of its code reaches them, and when the
// namespace's first process ends the kernel ends every process left in it,
// detached or not. Where the kernel also lets the namespace mount its own
// /proc, the engine is not even listed there. Where it refuses namespaces
// (in a chroot, in many containers, on desktops that restrict them), the run
// launcher stands in: the run sees the engine's processes but cannot signal,
// trace or open them, and nothing it starts outlives it.
import { spawnSync } from 'node:child_process'
import { fileURLToPath } from 'node:url'

// Ends the program it starts when the engine ends, also while the run's code
// keeps the run process too busy to see its lifeline end: the kernel sends
// the signal to a process whose parent has gone, and `unshare --kill-child`
// then ends its namespace's first process, and with it the namespace.
const DIES_WITH_ENGINE = ['setpriv', '--pdeathsig', 'KILL']
const NAMESPACE = ['unshare', '--map-current-user', '--pid', '--fork', '--kill-child']
const OWN_PROC = ['--mount-proc', '--propagation', 'slave']
// The run process's parent, which waits for it and ends with it. Node must
// not be a namespace's first process: the kernel drops every signal that such
// a process sends itself, so `process.kill(process.pid)` would do nothing.
// Without a namespace it keeps the engine from being the parent that code
// reaches with `process.kill(process.ppid)`. `timeout` with no limit passes on
// the signals sent to it.
const FIRST_PROCESS = ['timeout', '--foreground', '0']
// Without a namespace, the run process ends with that parent, and the parent
// with the engine.
const WITHOUT_NAMESPACE = [...DIES_WITH_ENGINE, ...FIRST_PROCESS, ...DIES_WITH_ENGINE]
const PROBE_TIMEOUT_MS = 5000

/** The native launcher that `make build` puts beside the engine (src/launcher). */
export const RUN_LAUNCHER = fileURLToPath(new URL('../../generated/run-launcher', import.meta.url))

/** The ways to start a run process in a namespace of its own, most isolated first. */
export const ISOLATIONS = [
  { name: 'own PID namespace and /proc', prefix: [...DIES_WITH_ENGINE, ...NAMESPACE, ...OWN_PROC, ...FIRST_PROCESS] },
  { name: 'own PID namespace', prefix: [...DIES_WITH_ENGINE, ...NAMESPACE, ...FIRST_PROCESS] },
]

/** Where the kernel refuses namespaces. */
export const LAUNCHED = { name: 'run launcher', prefix: [RUN_LAUNCHER] }

function refusal(result) {
  if (result.error) return result.error.message
  const said = String(result.stderr ?? '').trim()
  return said || `exit status ${result.status ?? result.signal}`
}

/**
 * The command prefix that starts a program in the most isolated place this
 * system allows, each tried once with `true`. Where the kernel refuses every
 * namespace, the run launcher, or when not even that can start, only the
 * first process, else nothing (no such program on PATH); the log says so once.
 */
export function chooseIsolation(log, isolations = ISOLATIONS, launched = LAUNCHED) {
  const refusals = []
  for (const { name, prefix } of isolations) {
    const result = tryPrefix(prefix)
    if (result.status === 0) return { name, prefix }
    refusals.push(`${name}: ${refusal(result)}`)
  }
  const result = tryPrefix(launched.prefix)
  if (result.status === 0) {
    log.write(
      `runs start without a PID namespace of their own, in the run launcher: their code can see the engine's processes but cannot signal, trace or open them (${refusals.join('; ')})`,
    )
    return launched
  }
  refusals.push(`${launched.name}: ${refusal(result)}`)
  log.write(
    `runs start without a PID namespace of their own: their code can see the engine's processes, and what it starts detached may outlive the run (${refusals.join('; ')})`,
  )
  return { name: 'no namespace', prefix: tryPrefix(WITHOUT_NAMESPACE).status === 0 ? WITHOUT_NAMESPACE : [] }
}

function tryPrefix(prefix) {
  const [file, ...args] = [...prefix, 'true']
  return spawnSync(file, args, { stdio: ['ignore', 'ignore', 'pipe'], timeout: PROBE_TIMEOUT_MS })
}

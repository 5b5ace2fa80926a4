// Run processes are started ahead of need: spares wait with the run-time
// loaded, so a run starts in milliseconds instead of the time it takes to
// start Node.js. Taking a spare starts the next one.
import { spawn } from 'node:child_process'
import { CHANNEL_FDS } from './channel.mjs'
import { RUN_LAUNCHER } from './isolation.mjs'

const CHILD_MAIN = new URL('../child/main.mjs', import.meta.url).pathname
const NODE_ARGS = ['--experimental-import-meta-resolve', CHILD_MAIN]

// Standard output and error piped; the channel's pipes at their own numbers;
// nothing else open.
const STDIO = Array.from({ length: Math.max(...Object.values(CHANNEL_FDS)) + 1 }, (_, fd) =>
  fd === 1 || fd === 2 || Object.values(CHANNEL_FDS).includes(fd) ? 'pipe' : 'ignore',
)

/**
 * Starts a run process behind `prefix`, the command that isolates it or the
 * parent that stands in for it. It leads a process group of its own, so that
 * ending it also ends whatever the user's code started. Throws when the system refuses at
 * once; a later refusal comes as the process's 'error' event.
 */
export function startRunProcess(prefix) {
  const [file, ...args] = [...prefix, process.execPath, ...NODE_ARGS]
  const child = spawn(file, args, { stdio: STDIO, detached: true })
  // A pipe of a process that died may fail; the run reads that from the
  // process's exit, and the engine must not fail with it.
  for (const stream of child.stdio ?? []) stream?.on('error', () => {})
  return child
}

/** Ends a run process and the processes of its group. */
export function killRunProcess(child) {
  if (!child.pid) return
  // The run launcher ends everything its run started, also what left the
  // group, when asked to stop; killed, it could not.
  if (child.spawnfile === RUN_LAUNCHER) {
    child.kill('SIGTERM')
    return
  }
  try {
    process.kill(-child.pid, 'SIGKILL')
  } catch {
    // The group is gone already.
    child.kill('SIGKILL')
  }
}

// How many spares may stand ready or start at once, and how long the pool
// stays larger than one after runs last came faster than a spare starts.
// Each waiting spare costs about 10 MiB.
export const MAX_SPARES = 3
export const SHRINK_AFTER_MS = 60_000
// A spare's start varies with the machine's load: on a busy one, about one
// in a hundred takes twice the usual time. The pool is sized for such a start.
const SLOW_START = 2
// Node.js that cannot make its platform's threads (a full process table) may
// wait for them forever without a word: a run process that has not said it is
// ready by then never will, whatever the machine's load.
export const START_LIMIT_MS = 5000

/**
 * Keeps spare run processes, made by `launch()`. A spare says when it has
 * loaded its run-time (`{ t: 'ready' }` on its channel); one that has not
 * within `startLimitMs` is ended. `take()` answers `{ child, ready }`, a
 * process for a run and whether it is ready: the oldest ready spare, else the
 * oldest still starting, else a new one; it throws when no process can be
 * started at all. The pool holds one spare, and as many as it takes for one
 * to be ready at each run while runs come faster than a spare starts: a run
 * that comes less than a slow spare's start after the one before makes it
 * that large at once, up to `max`, until no run has for `shrinkAfterMs`.
 * `warm()` starts spares up to the pool's size: starting a process holds the
 * engine for milliseconds, so a run that took a spare calls it once the run's
 * answer cannot wait behind it. `now()` is the clock in milliseconds.
 */
export function createSpares(
  launch,
  {
    max = MAX_SPARES,
    shrinkAfterMs = SHRINK_AFTER_MS,
    startLimitMs = START_LIMIT_MS,
    now = () => performance.now(),
  } = {},
) {
  /** @type {{ child: import('node:child_process').ChildProcess, ready: boolean, stopWaiting: () => void }[]} */
  let spares = []
  let size = 1
  let stopped = false
  // How long the last spare took to be ready, and when the last run came.
  let startMs = null
  let lastTakenAt = null
  const shrink = setTimeout(() => {
    size = 1
    for (const spare of spares.slice(size)) drop(spare)
  }, shrinkAfterMs)
  shrink.unref()

  function drop(spare) {
    spares = spares.filter((other) => other !== spare)
    spare.stopWaiting()
    killRunProcess(spare.child)
  }

  function startSpare() {
    let child
    try {
      child = launch()
    } catch {
      // The next run starts its own process and reports why it cannot.
      return false
    }
    const startedAt = now()
    const channel = child.stdio?.[CHANNEL_FDS.fromRun]
    const output = [child.stdio?.[1], child.stdio?.[2]]
    const giveUp = setTimeout(() => drop(spare), startLimitMs)
    giveUp.unref()
    const spare = {
      child,
      ready: false,
      // Also when taken: the run then watches its start.
      stopWaiting() {
        clearTimeout(giveUp)
        for (const stream of output) stream?.off('data', onOutput)
      },
    }
    // The spare writes nothing else on its channel before it has a run. One
    // taken before it was ready still tells how long it took: the slowest
    // starts are those, and a pool that never saw them stays too small.
    const onReady = () => {
      spare.ready = true
      clearTimeout(giveUp)
      startMs = now() - startedAt
    }
    channel?.once('data', onReady)
    // Nor anything at all on its output: one that does (Node.js that could
    // not start one of its threads) did not start whole.
    const onOutput = () => drop(spare)
    for (const stream of output) stream?.on('data', onOutput)
    // A spare that fails to start or dies while waiting (killed from
    // outside) is never handed out either.
    const forget = () => {
      channel?.off('data', onReady)
      spare.stopWaiting()
      spares = spares.filter((other) => other !== spare)
    }
    child.once('error', forget)
    child.once('exit', forget)
    spares.push(spare)
    return true
  }

  /** Sizes the pool for runs coming as often as the last two came. */
  function keepPace() {
    const takenAt = now()
    if (lastTakenAt !== null && startMs !== null) {
      // The spares that start while one run follows another, and one more.
      const needed = Math.min(max, Math.floor((SLOW_START * startMs) / Math.max(takenAt - lastTakenAt, 1)) + 1)
      if (needed > 1) {
        size = Math.max(size, needed)
        shrink.refresh()
      }
    }
    lastTakenAt = takenAt
  }

  return {
    warm() {
      while (!stopped && spares.length < size && startSpare());
    },
    take() {
      keepPace()
      const spare = spares.find((candidate) => candidate.ready) ?? spares[0]
      if (!spare) return { child: launch(), ready: false }
      spares = spares.filter((other) => other !== spare)
      spare.stopWaiting()
      return { child: spare.child, ready: spare.ready }
    },
    shutdown() {
      stopped = true
      clearTimeout(shrink)
      for (const spare of spares) drop(spare)
    },
  }
}

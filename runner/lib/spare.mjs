// Run processes are started ahead of need: one spare waits with the run-time
// loaded, so a run starts in milliseconds instead of the time it takes to
// start Node.js. Taking the spare starts the next one.
import { fork } from 'node:child_process'

const CHILD_MAIN = new URL('./child/main.mjs', import.meta.url).pathname

/**
 * A run process: standard output and error piped, IPC, and a lifeline pipe
 * (descriptor 4) whose end tells the process that the engine is gone. It
 * leads a process group of its own, so that ending it also ends whatever
 * the user's code started.
 */
function startRunProcess() {
  return fork(CHILD_MAIN, [], {
    execArgv: ['--experimental-import-meta-resolve'],
    stdio: ['ignore', 'pipe', 'pipe', 'ipc', 'pipe'],
    detached: true,
  })
}

/** Ends a run process and the processes of its group. */
export function killRunProcess(child) {
  try {
    process.kill(-child.pid, 'SIGKILL')
  } catch {
    // The group is gone already, or the process never started.
    child.kill('SIGKILL')
  }
}

/** Keeps one spare run process. `take()` answers a process for a run. */
export function createSpares() {
  let spare = null
  const startSpare = () => {
    spare = startRunProcess()
    // A spare that dies while waiting (killed from outside) is replaced lazily.
    spare.once('exit', function forget() {
      if (spare === this) spare = null
    })
  }
  return {
    warm() {
      if (!spare) startSpare()
    },
    take() {
      const child = spare ?? startRunProcess()
      startSpare()
      return child
    },
    shutdown() {
      if (spare) killRunProcess(spare)
      spare = null
    },
  }
}

// Run processes are started ahead of need: one spare waits with the run-time
// loaded, so a run starts in milliseconds instead of the time it takes to
// start Node.js. Taking the spare starts the next one.
import { spawn } from 'node:child_process'
import { CHANNEL_FDS } from './channel.mjs'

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
  try {
    process.kill(-child.pid, 'SIGKILL')
  } catch {
    // The group is gone already.
    child.kill('SIGKILL')
  }
}

/**
 * Keeps one spare run process, made by `launch()`. `take()` answers a process
 * for a run; it throws when no process can be started at all. `warm()` starts
 * the next spare: starting a process holds the engine for milliseconds, so a
 * run that took the spare calls it once its work has gone out.
 */
export function createSpares(launch) {
  let spare = null
  let stopped = false
  const startSpare = () => {
    let child
    try {
      child = launch()
    } catch {
      // The next run starts its own process and reports why it cannot.
      spare = null
      return
    }
    // A spare that fails to start or dies while waiting (killed from
    // outside) is never handed out; the next run starts a fresh one.
    const forget = () => {
      if (spare === child) spare = null
    }
    child.once('error', forget)
    child.once('exit', forget)
    spare = child
  }
  return {
    warm() {
      if (!spare && !stopped) startSpare()
    },
    take() {
      const child = spare ?? launch()
      spare = null
      return child
    },
    shutdown() {
      stopped = true
      if (spare) killRunProcess(spare)
      spare = null
    },
  }
}

// The run process's lifeline and its clock for loop protection, both kept by a
// worker thread so that they work while the main thread is busy in the
// user's code. The engine holds the other end of the lifeline pipe: when the
// engine goes away, for whatever reason, the pipe ends and the process ends
// itself and what the user's code started. Every TICK_MS the worker also
// raises a flag that loop guards look at, and tells the engine the line the
// code last passed, which is all the engine can learn of a run that the
// system or V8 ends without warning.
import { Worker, isMainThread, workerData } from 'node:worker_threads'
import { Socket } from 'node:net'
import { readFileSync } from 'node:fs'

const TICK_MS = 100

/**
 * Ends the run: in a namespace of its own, the end of this process ends every
 * process in it; in the run launcher, the launcher ends them when this
 * process ends; without either, its process group goes with it. The group is
 * led by the parent that stands in for a namespace, or by this process.
 */
export function endRun() {
  try {
    const group = ownGroup()
    // In its own PID namespace the process sees its group, led outside, as 0.
    if (group > 0) process.kill(-group, 'SIGKILL')
  } catch {
    // Nor can it name that group by the id the system's /proc gives.
  }
  process.kill(process.pid, 'SIGKILL')
}

function ownGroup() {
  const stat = readFileSync('/proc/self/stat', 'utf8')
  return Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[2])
}

function keepLifeline({ fd, shared }) {
  const [tick, line] = sharedState(shared)
  const pipe = new Socket({ fd, readable: true, writable: true })
  pipe.on('end', endRun)
  pipe.on('close', endRun)
  pipe.on('error', endRun)
  pipe.resume()
  let told = 0
  setInterval(() => {
    tick[0] = 1
    if (line[0] !== told) {
      told = line[0]
      pipe.write(`${told}\n`)
    }
  }, TICK_MS)
}

function sharedState(buffer) {
  return [new Int32Array(buffer, 0, 1), new Int32Array(buffer, 4, 1)]
}

/**
 * Starts the worker on the lifeline's file descriptor. Answers `{ tick, line }`:
 * the flag that the worker sets every tick, and the cell where the code's
 * current line is to be written.
 */
export function startLifeline(fd) {
  const shared = new SharedArrayBuffer(8)
  const worker = new Worker(new URL(import.meta.url), { workerData: { fd, shared } })
  worker.unref()
  const [tick, line] = sharedState(shared)
  return { tick, line }
}

if (!isMainThread && workerData?.shared) keepLifeline(workerData)

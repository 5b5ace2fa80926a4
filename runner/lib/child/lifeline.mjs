// The run process's lifeline and its clock for loop protection, both kept by a
// worker thread so that they work while the main thread is busy in the
// user's code. The engine holds the other end of the lifeline pipe: when the
// engine goes away, for whatever reason, the pipe ends and the process kills
// its process group: itself and what the user's code started. Every TICK_MS
// the worker also raises a flag that loop guards look at.
import { Worker, isMainThread, workerData } from 'node:worker_threads'
import { Socket } from 'node:net'

const TICK_MS = 100

const endGroup = () => process.kill(-process.pid, 'SIGKILL')

function keepLifeline({ fd, flags }) {
  const tick = new Int32Array(flags)
  const pipe = new Socket({ fd, readable: true, writable: false })
  pipe.on('end', endGroup)
  pipe.on('close', endGroup)
  pipe.on('error', endGroup)
  pipe.resume()
  setInterval(() => {
    tick[0] = 1
  }, TICK_MS)
}

/**
 * Starts the worker on the lifeline's file descriptor. Answers the shared
 * flag that the worker sets every tick.
 */
export function startLifeline(fd) {
  // An idle process sees the engine go as the end of its IPC channel, and
  // would exit by itself before the worker heard of it, leaving what the
  // user's code started running.
  process.on('disconnect', endGroup)
  const flags = new SharedArrayBuffer(4)
  const worker = new Worker(new URL(import.meta.url), { workerData: { fd, flags } })
  worker.unref()
  return new Int32Array(flags)
}

if (!isMainThread && workerData?.flags) keepLifeline(workerData)

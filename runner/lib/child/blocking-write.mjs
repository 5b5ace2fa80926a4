// Writes that are out before the call returns: what the run process tells
// the engine arrives in order, also at its exit, and costs no turn of the
// event loop.
import { writeSync } from 'node:fs'

const pause = new Int32Array(new SharedArrayBuffer(4))

/**
 * Writes all of `bytes` to `fd`, waiting while a reader is behind. Gives up
 * on any other failure: the engine is gone, and the lifeline ends the process.
 */
export function writeAll(fd, bytes) {
  let offset = 0
  while (offset < bytes.length) {
    try {
      offset += writeSync(fd, bytes, offset)
    } catch (error) {
      // Node.js makes a descriptor it opens as a socket non-blocking, and
      // code may do so too.
      if (error.code !== 'EAGAIN') return
      Atomics.wait(pause, 0, 0, 1)
    }
  }
}

// The run process's end of its channel to the engine. Messages go out with
// blocking writes: each is out before the call returns, also at exit, and a
// run that writes faster than the engine reads waits for it.
import { writeSync } from 'node:fs'
import { Socket } from 'node:net'
import { CHANNEL_FDS, MAX_MESSAGE_BYTES, createRunProcessReader, messageLine } from '../runs/channel.mjs'
import { runnerMessage } from '../failure.mjs'

const TOO_LARGE = runnerMessage('eEntryTooLarge', { n: MAX_MESSAGE_BYTES / 1024 / 1024 })
const pause = new Int32Array(new SharedArrayBuffer(4))

/** What goes out instead of a message that cannot be written whole. */
function standIn(message) {
  if (message.t === 'expanded') return { t: 'expanded', ref: message.ref, node: null }
  return { t: 'entry', line: Number.isInteger(message.line) ? message.line : null, kind: 'error', ...TOO_LARGE }
}

function writeAll(fd, bytes) {
  let offset = 0
  while (offset < bytes.length) {
    try {
      offset += writeSync(fd, bytes, offset)
    } catch (error) {
      // Code may have made the descriptor non-blocking; any other failure
      // means the engine is gone, and the lifeline ends the process.
      if (error.code !== 'EAGAIN') return
      Atomics.wait(pause, 0, 0, 1)
    }
  }
}

/** Sends one message to the engine. */
export function send(message) {
  const line = messageLine(message) ?? messageLine(standIn(message))
  if (line) writeAll(CHANNEL_FDS.fromRun, line)
}

/**
 * Reads the engine's messages: `onMessage(message)` for each; `onGone()` once
 * when the engine closes the channel or writes something unreadable. Answers
 * the input, to be unref'd while the process should be free to exit.
 */
export function receive(onMessage, onGone) {
  const input = new Socket({ fd: CHANNEL_FDS.toRun, readable: true, writable: false })
  // The engine's messages carry the whole code, and the engine is trusted.
  const reader = createRunProcessReader({ onMessage, onUnreadable: onGone })
  input.on('data', (chunk) => reader.write(chunk))
  input.once('end', onGone)
  input.once('error', onGone)
  return input
}

// The run process's end of its channel to the engine. Messages go out with
// blocking writes: each is out before the call returns, also at exit, and a
// run that writes faster than the engine reads waits for it.
import { readSync } from 'node:fs'
import { Socket } from 'node:net'
import { CHANNEL_FDS, MAX_MESSAGE_BYTES, createRunProcessReader, messageLine } from '../runs/channel.mjs'
import { runnerMessage } from '../failure.mjs'
import { writeAll } from './blocking-write.mjs'

const TOO_LARGE = runnerMessage('eEntryTooLarge', { n: MAX_MESSAGE_BYTES / 1024 / 1024 })

/** What goes out instead of a message that cannot be written whole. */
function standIn(message) {
  if (message.t === 'expanded') return { t: 'expanded', ref: message.ref, node: null }
  return { t: 'entry', line: Number.isInteger(message.line) ? message.line : null, kind: 'error', ...TOO_LARGE }
}

/** Sends one message to the engine. */
export function send(message) {
  const line = messageLine(message) ?? messageLine(standIn(message))
  if (line) writeAll(CHANNEL_FDS.fromRun, line)
}

// The most a blocking read takes at once.
const READ_BYTES = 64 * 1024

/**
 * Reads `fd` into `reader`, blocking, until `heard()`. A spare has nothing
 * else to do while it waits, and a blocking read answers sooner than the
 * event loop's first read of a socket. Stops early where the descriptor
 * cannot block or has ended: the socket then reads what is left.
 */
function readUntil(fd, reader, heard) {
  while (!heard()) {
    const chunk = Buffer.allocUnsafe(READ_BYTES)
    let bytes
    try {
      bytes = readSync(fd, chunk)
    } catch {
      return
    }
    if (bytes === 0) return
    reader.write(chunk.subarray(0, bytes))
  }
}

/**
 * Reads the engine's messages: `onMessage(message, input)` for each, with the
 * input, to be unref'd while the process should be free to exit; `onGone()`
 * once when the engine closes the channel or writes something unreadable.
 * Blocks until the first message has come, and passes it on before it returns.
 */
export function receive(onMessage, onGone) {
  // What the engine sent before the input existed, passed on once it does.
  /** @type {(() => void)[] | null} */
  let early = []
  /** @type {Socket} */
  let input
  const take = (event) => (early ? early.push(event) : event())
  // The engine's messages carry the whole code, and the engine is trusted.
  const reader = createRunProcessReader({
    onMessage: (message) => take(() => onMessage(message, input)),
    onUnreadable: () => take(onGone),
  })
  readUntil(CHANNEL_FDS.toRun, reader, () => early.length > 0)
  // Only now: a socket makes its descriptor non-blocking.
  input = new Socket({ fd: CHANNEL_FDS.toRun, readable: true, writable: false })
  input.on('data', (chunk) => reader.write(chunk))
  input.once('end', onGone)
  input.once('error', onGone)
  const heard = early
  early = null
  for (const event of heard) event()
}

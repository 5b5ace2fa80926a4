// The channel between the engine and a run process: one JSON message per
// line on two sockets of its own (a run's code follows its line raw), and a
// lifeline socket (Node.js makes its child's pipes so; unlike pipes, no
// process can open them again through /proc to reach the engine's ends).
// They sit at descriptor numbers far above the ones a program opens or
// writes to by habit, so code that writes to descriptor 3 or 4 hits nothing
// of ours; code that finds them on purpose can only garble its own run,
// which then ends as failed.
import { runnerMessage } from '../failure.mjs'
import { createLineSplitter } from '../lines.mjs'

/** Descriptors of the run process: the lifeline, the engine's messages, the run's messages. */
export const CHANNEL_FDS = { lifeline: 100, toRun: 101, fromRun: 102 }

/** The longest message line either side takes; a longer one ends the run. */
export const MAX_MESSAGE_BYTES = 4 * 1024 * 1024

/**
 * Cuts a byte stream into message lines and parses each. `onMessage(value)`
 * gets each parsed line; `onUnreadable(shown)` is called once for the first
 * line that is too long or not JSON, with the text and message record that
 * say so, and from then on nothing more is read. A line is never held beyond
 * `maxBytes`. Answers `{ write(chunk) }`.
 */
export function createMessageReader({ onMessage, onUnreadable, maxBytes = MAX_MESSAGE_BYTES }) {
  function take(line) {
    if (line.length === 0) return true
    let message
    try {
      message = JSON.parse(line.toString('utf8'))
    } catch {
      onUnreadable(runnerMessage('eRunNotJson'))
      return false
    }
    onMessage(message)
    return true
  }
  const lines = createLineSplitter({
    onLine: take,
    onPart() {
      onUnreadable(runnerMessage('eRunTooLong', { n: maxBytes }))
      return false
    },
    maxBytes,
  })
  return { write: (chunk) => lines.write(chunk) }
}

/** One message as its line, or null when it cannot be written within the limit. */
export function messageLine(message) {
  let text
  try {
    text = JSON.stringify(message)
  } catch {
    return null
  }
  if (typeof text !== 'string') return null
  const line = Buffer.from(text + '\n')
  return line.length > MAX_MESSAGE_BYTES ? null : line
}

const LINE_FEED = 10

/**
 * A run as the engine sends it: its message's line without the code, with
 * the code's length in bytes, then the code as it is. The code is most of
 * the message, and writing a long program into JSON and reading it back
 * cost milliseconds of each run.
 * @param {import('../../../protocol/messages.ts').RunJob} job
 * @returns {[string, string]}
 */
export function runMessageParts({ code, ...job }) {
  return [JSON.stringify({ t: 'run', ...job, codeBytes: Buffer.byteLength(code) }) + '\n', code]
}

/**
 * Reads what a run process receives: the run as `runMessageParts` sends it,
 * then one message per line. `onMessage(message)` gets each, the run with
 * its `code`; a first line that is not a run goes on as a message. Answers
 * `{ write(chunk) }`.
 */
export function createRunProcessReader({ onMessage, onUnreadable }) {
  const messages = createMessageReader({ onMessage, onUnreadable, maxBytes: Infinity })
  /** @type {Buffer[]} */
  let held = []
  let run = null
  let missing = 0
  let write = readRunLine

  function readRunLine(chunk) {
    const end = chunk.indexOf(LINE_FEED)
    if (end === -1) {
      held.push(chunk)
      return
    }
    const line = Buffer.concat([...held, chunk.subarray(0, end)])
    let message = null
    try {
      message = JSON.parse(line.toString('utf8'))
    } catch {
      // The message reader says so.
    }
    if (message?.t !== 'run' || !Number.isSafeInteger(message.codeBytes) || message.codeBytes < 0) {
      write = messages.write
      write(Buffer.concat([...held, chunk]))
      return
    }
    held = []
    run = message
    missing = message.codeBytes
    write = readCode
    write(chunk.subarray(end + 1))
  }

  function readCode(chunk) {
    const code = chunk.subarray(0, missing)
    held.push(code)
    missing -= code.length
    if (missing > 0) return
    const { codeBytes, ...fields } = run
    const whole = Buffer.concat(held).toString('utf8')
    held = []
    write = messages.write
    onMessage({ ...fields, code: whole })
    if (chunk.length > code.length) write(chunk.subarray(code.length))
  }

  return { write: (chunk) => write(chunk) }
}

// The channel between the engine and a run process: one JSON message per
// line on two pipes of its own, and a lifeline pipe. They sit at descriptor
// numbers far above the ones a program opens or writes to by habit, so code
// that writes to descriptor 3 or 4 hits nothing of ours; code that finds them
// on purpose can only garble its own run, which then ends as failed.
import { runnerMessage } from '../failure.mjs'

/** Descriptors of the run process: the lifeline, the engine's messages, the run's messages. */
export const CHANNEL_FDS = { lifeline: 100, toRun: 101, fromRun: 102 }

/** The longest message line either side takes; a longer one ends the run. */
export const MAX_MESSAGE_BYTES = 4 * 1024 * 1024

const NEWLINE = 10

/**
 * Cuts a byte stream into message lines and parses each. `onMessage(value)`
 * gets each parsed line; `onUnreadable(shown)` is called once for the first
 * line that is too long or not JSON, with the text and message record that
 * say so, and from then on nothing more is read. A line is never held beyond
 * `maxBytes`. Answers `{ write(chunk) }`.
 */
export function createMessageReader({ onMessage, onUnreadable, maxBytes = MAX_MESSAGE_BYTES }) {
  let parts = []
  let pending = 0
  let broken = false

  function fail(shown) {
    broken = true
    parts = []
    onUnreadable(shown)
  }

  function take(line) {
    let message
    try {
      message = JSON.parse(line.toString('utf8'))
    } catch {
      return fail(runnerMessage('eRunNotJson'))
    }
    onMessage(message)
  }

  return {
    write(chunk) {
      let start = 0
      while (!broken) {
        const end = chunk.indexOf(NEWLINE, start)
        const size = (end === -1 ? chunk.length : end) - start
        if (pending + size > maxBytes) return fail(runnerMessage('eRunTooLong', { n: maxBytes }))
        if (end === -1) {
          if (size > 0) parts.push(chunk.subarray(start))
          pending += size
          return
        }
        const line =
          parts.length === 0 ? chunk.subarray(start, end) : Buffer.concat([...parts, chunk.subarray(start, end)])
        parts = []
        pending = 0
        start = end + 1
        if (line.length > 0) take(line)
      }
    },
  }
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

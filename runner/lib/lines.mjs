// Lines as the programs exchange them: a line ends at a line feed, and only
// there. Node's readline also ends a line at U+2028 and U+2029, which
// JSON.stringify writes raw, so it would cut a message holding either in two.

const LINE_FEED = 10
const NOTHING = Buffer.alloc(0)

/**
 * Cuts a byte stream into lines. `onLine(bytes)` gets each line without its
 * line feed. A line that grows past `maxBytes` goes to `onPart(bytes)` in
 * parts of `maxBytes` before its end arrives, so none is held beyond that.
 * A line or part is taken out before it is passed on, so a handler may
 * flush; a handler that answers false stops the splitting for good.
 * Answers `{ write(chunk), flush() }`: `flush()` passes on an unfinished
 * last line.
 * @param {{
 *   onLine: (bytes: Buffer) => boolean | void,
 *   onPart?: (bytes: Buffer) => boolean | void,
 *   maxBytes?: number,
 * }} handlers
 */
export function createLineSplitter({ onLine, onPart = onLine, maxBytes = Infinity }) {
  // The start of the line under way, and what of the current chunk is not
  // passed on yet.
  let held = []
  let heldBytes = 0
  let rest = NOTHING
  let stopped = false

  /** The line under way up to `end` of the rest. */
  function take(end) {
    const piece = rest.subarray(0, end)
    const line = held.length === 0 ? piece : Buffer.concat([...held, piece])
    held = []
    heldBytes = 0
    rest = rest.subarray(end)
    return line
  }

  function pass(handler, bytes) {
    if (handler(bytes) === false) {
      stopped = true
      held = []
      rest = NOTHING
    }
  }

  return {
    write(chunk) {
      if (stopped) return
      rest = chunk
      while (rest.length > 0) {
        const end = rest.indexOf(LINE_FEED)
        const size = end === -1 ? rest.length : end
        if (heldBytes + size > maxBytes) {
          pass(onPart, take(maxBytes - heldBytes))
        } else if (end === -1) {
          held.push(rest)
          heldBytes += rest.length
          rest = NOTHING
        } else {
          const line = take(end)
          rest = rest.subarray(1)
          pass(onLine, line)
        }
      }
    },
    flush() {
      if (stopped) return
      const line = take(rest.length)
      if (line.length > 0) pass(onLine, line)
    },
  }
}

// Splits a process's raw output into lines as it arrives. A line longer than
// MAX_LINE is passed on in parts, so output without line breaks cannot grow
// without bound.
import { StringDecoder } from 'node:string_decoder'

const MAX_LINE = 10000

/**
 * Answers `{ write(chunk), flush() }`; `onLine(text)` gets each complete line.
 * A line is taken out before it is passed on, so `onLine` may flush.
 */
export function createLineSplitter(onLine) {
  const decoder = new StringDecoder('utf8')
  let pending = ''
  const takeUpTo = (end, skip) => {
    const text = pending.slice(0, end)
    pending = pending.slice(end + skip)
    return text
  }
  return {
    write(chunk) {
      pending += decoder.write(chunk)
      let at
      while ((at = pending.indexOf('\n')) !== -1) onLine(takeUpTo(at, 1).replace(/\r$/, ''))
      while (pending.length > MAX_LINE) onLine(takeUpTo(MAX_LINE, 0))
    },
    flush() {
      const rest = pending + decoder.end()
      pending = ''
      if (rest !== '') onLine(rest)
    },
  }
}

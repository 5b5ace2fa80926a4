// Splits a process's raw output into lines as it arrives. A line longer than
// MAX_LINE is passed on in parts, so output without line breaks cannot grow
// without bound.
import { StringDecoder } from 'node:string_decoder'

const MAX_LINE = 10000

/** Answers `{ write(chunk), flush() }`; `onLine(text)` gets each complete line. */
export function createLineSplitter(onLine) {
  const decoder = new StringDecoder('utf8')
  let pending = ''
  return {
    write(chunk) {
      pending += decoder.write(chunk)
      let at
      while ((at = pending.indexOf('\n')) !== -1) {
        onLine(pending.slice(0, at).replace(/\r$/, ''))
        pending = pending.slice(at + 1)
      }
      while (pending.length > MAX_LINE) {
        onLine(pending.slice(0, MAX_LINE))
        pending = pending.slice(MAX_LINE)
      }
    },
    flush() {
      pending += decoder.end()
      if (pending !== '') onLine(pending)
      pending = ''
    },
  }
}

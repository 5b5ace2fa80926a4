// Splits a process's raw output into lines of text as it arrives. A line
// longer than MAX_LINE_BYTES is passed on in parts, so output without line
// breaks cannot grow without bound.
import { StringDecoder } from 'node:string_decoder'
import { createLineSplitter } from '../lines.mjs'

const MAX_LINE_BYTES = 10000

/**
 * Answers `{ write(chunk), flush() }`; `onLine(text)` gets each complete line,
 * without a "\r" before its end. A character is never cut between parts. A
 * line is taken out before it is passed on, so `onLine` may flush.
 */
export function createOutputLines(onLine) {
  const decoder = new StringDecoder('utf8')
  const lines = createLineSplitter({
    onLine(bytes) {
      onLine((decoder.write(bytes) + decoder.end()).replace(/\r$/, ''))
    },
    onPart(bytes) {
      onLine(decoder.write(bytes))
    },
    maxBytes: MAX_LINE_BYTES,
  })
  return { write: lines.write, flush: lines.flush }
}

// The run process reports on its lifeline each line number it reaches, so
// that a run that dies in a line names it.
import { createLineSplitter } from '../lines.mjs'

// Longer than any line number the lifeline reports.
const MAX_REPORT_BYTES = 16

/** The last line number that the lifeline reported; anything else written to it is ignored. */
export function createLifelinePosition() {
  let line = null
  // A line too long to be a report, whose parts have gone.
  let cut = false
  const reports = createLineSplitter({
    onLine(bytes) {
      const text = bytes.toString('latin1')
      const number = !cut && /^\d{1,9}$/.test(text) ? Number(text) : 0
      if (number > 0) line = number
      cut = false
    },
    onPart() {
      cut = true
    },
    maxBytes: MAX_REPORT_BYTES,
  })
  return {
    get line() {
      return line
    },
    write: reports.write,
  }
}

// A run process's standard error, line by line. What V8 writes when the heap
// is full, before it aborts, is held back: the run's end says what happened
// instead. Blank lines wait for the next line, as the report begins with one.

const CRASH_REPORT_START = '<--- Last few GCs --->'
const OUT_OF_MEMORY = /heap out of memory/
// Lines of a crash report held back at most; the rest is dropped.
const CRASH_REPORT_LINES = 500

/** Answers `{ write(text), flush(), outOfMemory() }`; `show(text)` passes a line on. */
export function createErrorOutput(show) {
  let blankLines = 0
  let crashReport = null

  const showBlankLines = () => {
    for (; blankLines > 0; blankLines--) show('')
  }

  return {
    write(text) {
      if (crashReport !== null) {
        if (crashReport.length < CRASH_REPORT_LINES) crashReport.push(text)
      } else if (text === '') {
        blankLines++
      } else if (text === CRASH_REPORT_START) {
        crashReport = [...Array(blankLines).fill(''), text]
        blankLines = 0
      } else {
        showBlankLines()
        show(text)
      }
    },
    /** Passes on what is held: a report that no crash followed was the code's own output. */
    flush() {
      showBlankLines()
      const held = crashReport ?? []
      crashReport = null
      for (const text of held) show(text)
    },
    /** True when the held report says the heap ran out; the report is then dropped. */
    outOfMemory() {
      if (!crashReport?.some((text) => OUT_OF_MEMORY.test(text))) return false
      crashReport = null
      return true
    },
  }
}

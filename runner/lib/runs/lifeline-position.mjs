// The run process reports on its lifeline each line number it reaches, so
// that a run that dies in a line names it.

/** The last line number that the lifeline reported; anything else written to it is ignored. */
export function createLifelinePosition() {
  let pending = ''
  let line = null
  return {
    get line() {
      return line
    },
    write(chunk) {
      const texts = (pending + chunk.toString('latin1')).split('\n')
      pending = texts.pop().slice(-16)
      for (const text of texts) {
        const number = /^\d{1,9}$/.test(text) ? Number(text) : 0
        if (number > 0) line = number
      }
    },
  }
}

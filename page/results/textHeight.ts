/**
 * How many lines the entries' texts take as one paragraph, each after the
 * one before and a space, in a block `columns` characters of the code font
 * wide that keeps line breaks and wraps long lines. An estimate: it counts
 * every character as one column and breaks lines at the column, not at the
 * last space.
 */
export function wrappedLines(texts: readonly string[], columns: number): number {
  const width = Math.max(1, Math.floor(columns))
  let lines = 1
  let column = 0
  texts.forEach((text, index) => {
    if (index > 0) column += 1
    const parts = text.split('\n')
    parts.forEach((part, at) => {
      if (at > 0) {
        lines += 1
        column = 0
      }
      column += part.length
      while (column > width) {
        lines += 1
        column -= width
      }
    })
  })
  return lines
}

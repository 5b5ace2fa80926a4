/**
 * How many lines the entries' texts take as one paragraph, each after the
 * one before and a space, in a block `columns` characters of the code font
 * wide that keeps line breaks and wraps long lines. An estimate: it counts
 * every character as one column and breaks lines at the column, not at the
 * last space.
 */
export function wrappedLines(texts: readonly string[], columns: number): number {
  return wrappedLinesOf(texts.length, (index) => lineLengths(texts[index]), columns)
}

/** The length of each of a text's lines, the form in which `wrappedLinesOf` takes a text. */
export function lineLengths(text: string): number[] {
  const lengths: number[] = []
  let start = 0
  for (let end = text.indexOf('\n'); end >= 0; end = text.indexOf('\n', start)) {
    lengths.push(end - start)
    start = end + 1
  }
  lengths.push(text.length - start)
  return lengths
}

/**
 * `wrappedLines` for `count` texts given by their line lengths: the output
 * pane counts thousands of texts often, so it keeps their lengths rather than
 * splitting the texts again every time.
 */
export function wrappedLinesOf(count: number, linesOf: (index: number) => readonly number[], columns: number): number {
  const width = Math.max(1, Math.floor(columns))
  let lines = 1
  let column = 0
  for (let index = 0; index < count; index++) {
    if (index > 0) column += 1
    const lengths = linesOf(index)
    for (let at = 0; at < lengths.length; at++) {
      if (at > 0) {
        lines += 1
        column = 0
      }
      column += lengths[at]
      if (column > width) {
        // Each full width past the first line starts one more line.
        const wraps = Math.ceil(column / width) - 1
        lines += wraps
        column -= wraps * width
      }
    }
  }
  return lines
}

// Text edits keyed to offsets of the original source, applied in one pass.
// Offsets are UTF-16 code units, as the parser reports them.

/**
 * Collects edits. Insertions at the same offset keep the order in which they
 * were added, so a walk that opens outer wrappers before inner ones and closes
 * inner ones first nests them correctly.
 */
export function createEdits() {
  const list = []
  return {
    insert(at, text) {
      list.push({ start: at, end: at, text, order: list.length })
    },
    replace(start, end, text) {
      list.push({ start, end, text, order: list.length })
    },
    /** The edited text. Throws when two replacements overlap. */
    apply(source) {
      const sorted = [...list].sort(
        (a, b) => a.start - b.start || a.end - a.start - (b.end - b.start) || a.order - b.order,
      )
      let out = ''
      let at = 0
      for (const edit of sorted) {
        if (edit.start < at) throw new Error(`overlapping edits at offset ${edit.start}`)
        out += source.slice(at, edit.start) + edit.text
        at = edit.end
      }
      return out + source.slice(at)
    },
  }
}

/** The line breaks inside a piece of source, to keep later lines in place. */
export function lineBreaksOf(text) {
  return '\n'.repeat(text.split('\n').length - 1)
}

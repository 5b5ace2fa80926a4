// Text edits keyed to offsets of the original source, applied in one pass.
// Offsets are UTF-16 code units, as the parser reports them. An edit's text
// is a string, or pieces: strings, and numbers that are line numbers, kept
// apart so that a statement's edited text can be moved to other lines.

/** @typedef {string | number} Piece */

/**
 * Collects edits, each for one part of the source (`owner`, a number: the
 * parts lie in the source in the order of their numbers, apart). Insertions
 * at the same offset keep the order in which they were added, so a walk that
 * opens outer wrappers before inner ones and closes inner ones first nests
 * them correctly.
 */
export function createEdits() {
  /** @type {{ start: number, end: number, text: string | Piece[], order: number, owner: number }[]} */
  const list = []
  let owner = 0
  return {
    /** The edits added from now on are for part `index`. */
    setOwner(index) {
      owner = index
    },
    /** @param {number} at @param {string | Piece[]} text */
    insert(at, text) {
      list.push({ start: at, end: at, text, order: list.length, owner })
    },
    /** @param {number} start @param {number} end @param {string | Piece[]} text */
    replace(start, end, text) {
      list.push({ start, end, text, order: list.length, owner })
    },
    /**
     * Each part's edited text, as pieces, from `source` and the part's
     * `ranges[index]`, `[start, end]`, which holds its edits; undefined for a
     * part without edits. Throws when two replacements overlap.
     * @param {string} source
     * @param {(index: number) => [number, number]} rangeOf
     * @returns {Map<number, Piece[]>}
     */
    applyEach(source, rangeOf) {
      const sorted = [...list].sort(
        (a, b) => a.owner - b.owner || a.start - b.start || a.end - a.start - (b.end - b.start) || a.order - b.order,
      )
      const parts = new Map()
      for (let i = 0; i < sorted.length;) {
        const index = sorted[i].owner
        const [start, end] = rangeOf(index)
        /** @type {Piece[]} */
        const pieces = []
        let at = start
        for (; i < sorted.length && sorted[i].owner === index; i++) {
          const edit = sorted[i]
          if (edit.start < at) throw new Error(`overlapping edits at offset ${edit.start}`)
          pieces.push(source.slice(at, edit.start))
          if (typeof edit.text === 'string') pieces.push(edit.text)
          else pieces.push(...edit.text)
          at = edit.end
        }
        pieces.push(source.slice(at, end))
        parts.set(index, pieces)
      }
      return parts
    },
  }
}

/** The text of pieces, their line numbers moved by `lineShift`. */
export function joinPieces(pieces, lineShift = 0) {
  if (lineShift === 0) return pieces.join('')
  return pieces.map((piece) => (typeof piece === 'number' ? piece + lineShift : piece)).join('')
}

/** The line breaks inside a piece of source, to keep later lines in place. */
export function lineBreaksOf(text) {
  return '\n'.repeat(text.split('\n').length - 1)
}

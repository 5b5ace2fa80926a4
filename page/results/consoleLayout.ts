/**
 * Which of the console panel's rows are drawn: those near the viewport and
 * those that hold a selection's end. Gaps of the same height stand for the
 * rest, so a flood costs a frame only what the viewport shows.
 *
 * A row's height is measured once it has been drawn; until then it is
 * estimated from its text. When a row above the viewport turns out taller or
 * shorter than it was estimated, the view is scrolled by the difference, so
 * what the user looks at stays where it was.
 */

import { wrappedLinesOf } from './textHeight'

/** Space between two rows, px (the rows block's gap). */
export const ROW_GAP = 4
/** A line of a row's text, px (the rows block's line height). */
export const ROW_LINE = 20
/** The errors view's button under a row: the gap above it, its margins and its height, px. */
export const BUTTON_BELOW = ROW_GAP + 8 + 32 + 8
/** Drawn beyond the viewport above and below, px, so scrolling meets drawn rows. */
export const OVERSCAN = 600

/** A piece of the rows block: a drawn row, or a gap that stands for the rows [start, end). */
export type RowPiece =
  { kind: 'row'; index: number } | { kind: 'gap'; key: string; start: number; end: number; height: number }

/** The part of the rows that the panel shows, px from the first row's top. */
export interface RowsViewport {
  top: number
  height: number
  /** The view keeps to its end: it shows the last rows, wherever `top` was. */
  atEnd: boolean
}

interface Row {
  readonly id: number
}

/** The first index whose row's id is at least `id`; rows are in arrival order, so ids increase. */
export function indexOfId(rows: readonly Row[], id: number): number {
  let low = 0
  let high = rows.length
  while (low < high) {
    const middle = (low + high) >> 1
    if (rows[middle].id < id) low = middle + 1
    else high = middle
  }
  return low
}

/**
 * The height of a row not drawn yet: its text's lines (`lengths`, each line's
 * length) wrapped at `columns` characters, and the errors view's button.
 */
export function estimatedRowHeight(lengths: readonly number[], columns: number, withButton: boolean): number {
  return wrappedLinesOf(1, () => lengths, columns) * ROW_LINE + (withButton ? BUTTON_BELOW : 0)
}

export class ConsoleLayout {
  // Measured heights by entry id; they stand until the width or the font changes.
  #heights = new Map<number, number>()
  // What the last plan took for each drawn row: its height and its top.
  #planned = new Map<number, { height: number; top: number }>()
  #viewTop = 0

  /**
   * The pieces to draw for `rows` in `viewport`; `kept` names, by entry id,
   * rows that stay drawn wherever they are (a selection's ends).
   */
  view<E extends Row>(
    rows: readonly E[],
    viewport: RowsViewport,
    estimate: (row: E) => number,
    kept: readonly number[] = [],
  ): RowPiece[] {
    // Heights of rows gone (an earlier run's, cleared ones) are let go.
    if (this.#heights.size > 2 * rows.length + 100) this.#keepOnly(rows)
    const heights = rows.map((row) => this.#heights.get(row.id) ?? estimate(row))
    const total = heights.reduce((sum, height) => sum + height + ROW_GAP, 0) - ROW_GAP
    const top = viewport.atEnd ? Math.max(0, total - viewport.height) : viewport.top
    const low = top - OVERSCAN
    const high = top + viewport.height + OVERSCAN
    const keep = new Set(kept.map((id) => indexOfId(rows, id)))
    this.#planned.clear()
    this.#viewTop = top
    const pieces: RowPiece[] = []
    let gapStart = -1
    let gapTop = 0
    let y = 0
    rows.forEach((row, index) => {
      const height = heights[index]
      if ((y + height >= low && y <= high) || keep.has(index)) {
        if (gapStart >= 0) {
          pieces.push({
            kind: 'gap',
            key: `gap ${gapStart}`,
            start: gapStart,
            end: index,
            height: y - ROW_GAP - gapTop,
          })
          gapStart = -1
        }
        pieces.push({ kind: 'row', index })
        this.#planned.set(row.id, { height, top: y })
      } else if (gapStart < 0) {
        gapStart = index
        gapTop = y
      }
      y += height + ROW_GAP
    })
    if (gapStart >= 0) {
      pieces.push({
        kind: 'gap',
        key: `gap ${gapStart}`,
        start: gapStart,
        end: rows.length,
        height: y - ROW_GAP - gapTop,
      })
    }
    return pieces
  }

  /**
   * Takes the heights of drawn rows, by entry id. Answers whether any differs
   * from what the last plan took, so the view is planned again, and by how
   * much the rows wholly above the viewport grew, which the view scrolls by.
   */
  measured(readings: ReadonlyMap<number, number>): { changed: boolean; shift: number } {
    let changed = false
    let shift = 0
    for (const [id, height] of readings) {
      this.#heights.set(id, height)
      const planned = this.#planned.get(id)
      if (!planned || planned.height === height) continue
      changed = true
      if (planned.top + planned.height <= this.#viewTop) shift += height - planned.height
      planned.height = height
    }
    return { changed, shift }
  }

  /** The width or the font changed: every measured height may be wrong now. */
  reflow(): void {
    this.#heights.clear()
  }

  #keepOnly(rows: readonly Row[]): void {
    const kept = new Map<number, number>()
    for (const row of rows) {
      const height = this.#heights.get(row.id)
      if (height !== undefined) kept.set(row.id, height)
    }
    this.#heights = kept
  }
}

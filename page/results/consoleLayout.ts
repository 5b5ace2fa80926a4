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
import { ViewReach } from './viewReach'

/** Space between two rows, px (the rows block's gap). */
export const ROW_GAP = 4
/** A line of a row's text, px (the rows block's line height). */
export const ROW_LINE = 20
/** The errors view's button under a row: the gap above it, its margins and its height, px. */
export const BUTTON_BELOW = ROW_GAP + 8 + 32 + 8
/** Drawn beyond the viewport above and below, px, so scrolling meets drawn rows. */
export const OVERSCAN = 600
/**
 * Drawn above the viewport while it keeps to the end, px: it moves up only
 * when the user scrolls, which plans it again, while a flood replaces every
 * row drawn there in each frame.
 */
export const OVERSCAN_AT_END = 240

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

/** The first of `count` indices for which `reached` holds, `reached` holding for every index after it; `count` for none. */
function firstIndex(count: number, reached: (index: number) => boolean): number {
  let low = 0
  let high = count
  while (low < high) {
    const middle = (low + high) >> 1
    if (reached(middle)) high = middle
    else low = middle + 1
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
  // The rows the last plan counted, with the estimate it took, and each row's
  // height and top: a flood adds thousands of rows a frame, and a plan of rows
  // that only grew counts only the new ones.
  #rows: readonly Row[] = []
  #estimate: unknown = null
  #sizes: number[] = []
  #tops: number[] = []
  // Counted heights from this index on are out of date.
  #stale = 0
  #reach = new ViewReach()

  /**
   * The pieces to draw for `rows` in `viewport`; `kept` names, by entry id,
   * rows that stay drawn wherever they are (a selection's ends). `estimate`
   * is taken to give the same heights for as long as it is the same function.
   */
  view<E extends Row>(
    rows: readonly E[],
    viewport: RowsViewport,
    estimate: (row: E) => number,
    kept: readonly number[] = [],
  ): RowPiece[] {
    // Heights of rows gone (an earlier run's, cleared ones) are let go.
    if (this.#heights.size > 2 * rows.length + 100) this.#keepOnly(rows)
    this.#count(rows, estimate)
    const count = rows.length
    const sizes = this.#sizes
    const tops = this.#tops
    const total = count === 0 ? 0 : tops[count - 1] + sizes[count - 1]
    const top = viewport.atEnd ? Math.max(0, total - viewport.height) : viewport.top
    const above = viewport.atEnd ? OVERSCAN_AT_END : OVERSCAN
    const { low, high } = this.#reach.part(top, top + viewport.height, above, OVERSCAN, viewport.atEnd)
    const first = firstIndex(count, (index) => tops[index] + sizes[index] >= low)
    const end = firstIndex(count, (index) => tops[index] > high)
    const drawn = new Set<number>()
    for (let index = first; index < end; index++) drawn.add(index)
    for (const id of kept) {
      const index = indexOfId(rows, id)
      if (rows[index]?.id === id) drawn.add(index)
    }
    this.#planned.clear()
    this.#viewTop = top
    const pieces: RowPiece[] = []
    // The first row not drawn nor stood for by a gap yet.
    let next = 0
    const gapUpTo = (index: number, bottom: number) => {
      if (index > next) {
        pieces.push({ kind: 'gap', key: `gap ${next}`, start: next, end: index, height: bottom - tops[next] })
      }
    }
    for (const index of [...drawn].sort((a, b) => a - b)) {
      gapUpTo(index, tops[index] - ROW_GAP)
      pieces.push({ kind: 'row', index })
      this.#planned.set(rows[index].id, { height: sizes[index], top: tops[index] })
      next = index + 1
    }
    gapUpTo(count, total)
    return pieces
  }

  /** The rows around the viewport wait for a later frame (`nextFrame`): the viewport jumped. */
  get aroundLater(): boolean {
    return this.#reach.later
  }

  /** A new frame: the rows around the viewport may be drawn again after a jump. */
  nextFrame(): void {
    this.#reach.nextFrame()
  }

  /** Counts each row's height and top, from the first that is new or out of date. */
  #count<E extends Row>(rows: readonly E[], estimate: (row: E) => number): void {
    const known = this.#rows
    const grown =
      estimate === this.#estimate &&
      known.length > 0 &&
      rows.length >= known.length &&
      rows[0] === known[0] &&
      rows[known.length - 1] === known[known.length - 1]
    const from = grown ? Math.min(this.#stale, known.length) : 0
    this.#sizes.length = rows.length
    this.#tops.length = rows.length
    for (let index = from; index < rows.length; index++) {
      this.#sizes[index] = this.#heights.get(rows[index].id) ?? estimate(rows[index])
      this.#tops[index] = index === 0 ? 0 : this.#tops[index - 1] + this.#sizes[index - 1] + ROW_GAP
    }
    this.#rows = rows
    this.#estimate = estimate
    this.#stale = rows.length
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
      const index = indexOfId(this.#rows, id)
      if (this.#rows[index]?.id === id && this.#sizes[index] !== height) this.#stale = Math.min(this.#stale, index)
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
    this.#stale = 0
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

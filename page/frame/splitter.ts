export interface Point {
  x: number
  y: number
}

export interface Box {
  left: number
  top: number
  width: number
  height: number
}

export const minSplit = 10
export const maxSplit = 90

/**
 * The share of `box` in percent that lies before the pointer, clamped to
 * 10..90 and kept unrounded. `offset` is measured off the top first (a pane
 * head above the split area). A box without size has no share: null, so a
 * drag in a collapsed layout changes nothing.
 */
export function splitPercent(pointer: Point, box: Box, stacked: boolean, offset = 0): number | null {
  const extent = stacked ? box.height : box.width
  if (!(extent > 0)) return null
  const fraction = stacked ? (pointer.y - box.top - offset) / extent : (pointer.x - box.left) / extent
  if (Number.isNaN(fraction)) return null
  return Math.min(maxSplit, Math.max(minSplit, fraction * 100))
}

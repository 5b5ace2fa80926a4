import { describe, expect, it } from 'vitest'
import { groupMargins } from './placement'

// A 24 px line grid: line n starts at (n - 1) * 24.
const grid = (line: number) => (Math.max(1, line) - 1) * 24

describe('groupMargins', () => {
  it.each([
    { name: 'each group at the top of its line', heights: [24, 24, 24], lines: [4, 6, 8], margins: [72, 24, 24] },
    { name: 'a tall group pushes the next below its end', heights: [96, 24], lines: [1, 2], margins: [0, 0] },
    { name: 'a tall group only pushes as far as it reaches', heights: [48, 24], lines: [1, 5], margins: [0, 48] },
    { name: 'line-less groups follow directly', heights: [24, 24, 24], lines: [3, null, null], margins: [48, 0, 0] },
    { name: 'no lines (matchLines off) gives no margins', heights: [24, 30], lines: [null, null], margins: [0, 0] },
    { name: 'a missing block counts as zero height', heights: [24], lines: [2, 3], margins: [24, 0] },
    { name: 'no groups', heights: [], lines: [], margins: [] },
  ])('$name', ({ heights, lines, margins }) => {
    expect(groupMargins(heights, lines, grid)).toEqual(margins)
  })

  it('never places a group above the end of an earlier one, even when line tops go backwards', () => {
    const tops: Record<number, number> = { 1: 100, 2: 10 }
    expect(groupMargins([24, 24], [1, 2], (line) => tops[line])).toEqual([100, 0])
  })
})

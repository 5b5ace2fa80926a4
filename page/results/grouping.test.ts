import { describe, expect, it } from 'vitest'
import { groupEntries } from './grouping'

const entry = (id: number, line: number | null) => ({ id, line })
const shape = (groups: ReturnType<typeof groupEntries>) =>
  groups.map((g) => [g.key, g.line, g.entries.map((e) => e.id)])

describe('groupEntries', () => {
  const arrivals = [entry(1, 10), entry(2, null), entry(3, 3), entry(4, 10), entry(5, null), entry(6, 3)]

  it('with matchLines, sorts line groups by line and appends line-less entries in arrival order', () => {
    expect(shape(groupEntries(arrivals, true))).toEqual([
      ['L3', 3, [3, 6]],
      ['L10', 10, [1, 4]],
      ['2', null, [2]],
      ['5', null, [5]],
    ])
  })

  it('without matchLines, keeps one group per entry in arrival order and aligns none', () => {
    expect(shape(groupEntries(arrivals, false))).toEqual([
      ['1', null, [1]],
      ['2', null, [2]],
      ['3', null, [3]],
      ['4', null, [4]],
      ['5', null, [5]],
      ['6', null, [6]],
    ])
  })

  it('gives no groups for no entries', () => {
    expect(groupEntries([], true)).toEqual([])
  })
})

import { describe, expect, it } from 'vitest'
import { GrowingFilter } from './growingFilter'

const even = (n: number) => n % 2 === 0

describe('GrowingFilter', () => {
  it('tests only what was appended, and keeps its answer while nothing new passes', () => {
    const filter = new GrowingFilter<number>()
    const tested: number[] = []
    const keep = (n: number) => (tested.push(n), even(n))
    const first = filter.of([1, 2, 3], 0, keep)
    expect(first).toEqual([2])
    expect(filter.of([1, 2, 3, 5], 0, keep)).toBe(first)
    expect(filter.of([1, 2, 3, 5, 6, 8], 0, keep)).toEqual([2, 6, 8])
    expect(tested).toEqual([1, 2, 3, 5, 6, 8])
  })

  // Each list below is not the last one grown: a new run's, a cleared one, one
  // whose start or end changed, or the same one under another test.
  it.each([
    ['a new list', [4, 6, 8, 9], 0, [4, 6, 8]],
    ['a shorter list', [2], 0, [2]],
    ['another first item', [0, 2, 3, 4], 0, [0, 2, 4]],
    ['another item at the old end', [2, 3, 5, 8], 0, [2, 8]],
    ['another basis', [2, 3, 4], 1, [3]],
  ])('tests every item again for %s', (_, source, basis, kept) => {
    const filter = new GrowingFilter<number>()
    filter.of([2, 3, 4], 0, even)
    const keep = basis === 1 ? (n: number) => !even(n) : even
    expect(filter.of(source, basis, keep)).toEqual(kept)
  })

  it('answers the same list again as it was', () => {
    const filter = new GrowingFilter<number>()
    const source = [1, 2]
    const first = filter.of(source, 0, even)
    expect(filter.of(source, 0, even)).toBe(first)
    expect(filter.of([], 0, even)).toEqual([])
  })
})

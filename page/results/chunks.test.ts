import { describe, expect, it } from 'vitest'
import { chunksOf } from './chunks'

describe('chunksOf', () => {
  it.each([
    [[], 3, []],
    [[1, 2], 3, [[1, 2]]],
    [[1, 2, 3], 3, [[1, 2, 3]]],
    [[1, 2, 3, 4, 5, 6, 7], 3, [[1, 2, 3], [4, 5, 6], [7]]],
  ])('splits %j into runs of %i', (items, size, chunks) => {
    expect(chunksOf(items, size)).toEqual(chunks)
  })
})

import { describe, expect, it } from 'vitest'
import { newsDue } from './news.svelte'

describe('newsDue', () => {
  it.each([
    ['1.0.0', false],
    ['', true],
    ['0.1.0', true],
  ])('seen %j: %s', (seen, due) => {
    expect(newsDue(seen, '1.0.0')).toBe(due)
  })
})

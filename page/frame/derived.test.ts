import { describe, expect, it } from 'vitest'
import { errorLines, scrollLink } from './derived'

describe('scrollLink', () => {
  it.each([
    ['standard', true, false, false],
    ['standard', false, false, false],
    ['synchronous', true, true, false],
    ['synchronous', false, true, false],
    ['automatic', true, true, false],
    ['automatic', false, false, true],
  ])('%s with matchLines %s: linked %s, follow %s', (scrolling, matchLines, linked, follow) => {
    expect(scrollLink(scrolling, matchLines)).toEqual({ linked, follow })
  })
})

describe('errorLines', () => {
  it('lists each error line once, in first-occurrence order, skipping other kinds and line-less errors', () => {
    const entries = [
      { kind: 'error', line: 7 },
      { kind: 'log', line: 2 },
      { kind: 'error', line: null },
      { kind: 'error', line: 3 },
      { kind: 'error', line: 7 },
    ]
    expect(errorLines(entries)).toEqual([7, 3])
  })
})

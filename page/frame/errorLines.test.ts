import { describe, expect, it } from 'vitest'
import { errorLines } from './errorLines'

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

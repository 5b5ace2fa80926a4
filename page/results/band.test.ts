import { describe, expect, it } from 'vitest'
import { bandTop } from './band'

const grid = (line: number) => (line - 1) * 24

describe('bandTop', () => {
  it.each([
    { name: 'cursor on a line without output', active: 3, lines: [1, 5], mark: true, top: 48 },
    { name: 'cursor on a line with output', active: 5, lines: [1, 5], mark: true, top: -1 },
    { name: 'marking off (matchLines or activeLine off)', active: 3, lines: [1, 5], mark: false, top: -1 },
    { name: 'line-less groups do not hide the band', active: 2, lines: [null], mark: true, top: 24 },
  ])('$name', ({ active, lines, mark, top }) => {
    expect(bandTop(active, lines, mark, grid)).toBe(top)
  })
})

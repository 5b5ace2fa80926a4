import { describe, expect, it } from 'vitest'
import { makeEditorLayout } from './editorLayout'

/** Lines 24 px high below the 12 px top padding. */
const source = (lineCount: number | null) => ({
  lineCount: () => lineCount,
  topForLine: (line: number) => 12 + (line - 1) * 24,
  scrollHeight: () => 500,
  lineHeight: () => 24,
})

describe('EditorLayout.lineTop', () => {
  it.each([
    [0, 0],
    [1, 0],
    [2, 24],
    [10, 216],
    [11, 216],
    [1000, 216],
    [-5, 0],
  ])('line %i of ten lies at %i px', (line, top) => {
    expect(makeEditorLayout(source(10)).lineTop(line)).toBe(top)
  })

  it('is 0 without a model and carries the heights of the report', () => {
    const layout = makeEditorLayout(source(null))
    expect(layout.lineTop(5)).toBe(0)
    expect(layout).toMatchObject({ height: 500, lineHeight: 24 })
  })
})

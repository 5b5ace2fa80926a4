import { describe, expect, it } from 'vitest'
import { snippetName, steppedFontSize } from './commands'

describe('snippetName', () => {
  it.each([
    ['\n  \n  const a = 1  \nb', 'const a = 1'],
    [' \n\t', ''],
    ['', ''],
    ['x'.repeat(50), 'x'.repeat(40)],
  ])('%j is named %j', (code, name) => {
    expect(snippetName(code)).toBe(name)
  })
})

describe('steppedFontSize', () => {
  it.each([
    [14, 1, 15],
    [40, 1, 40],
    [8, -1, 8],
    [22, 0, 14],
    [100, -1, 40],
  ])('%i stepped by %i is %i', (current, step, size) => {
    expect(steppedFontSize(current, step)).toBe(size)
  })
})

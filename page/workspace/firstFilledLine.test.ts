import { describe, expect, it } from 'vitest'
import { firstFilledLine } from './firstFilledLine'

describe('firstFilledLine', () => {
  it.each([
    ['\n  \n  const a = 1  \nb', 'const a = 1'],
    [' \n\t', ''],
    ['', ''],
    ['x'.repeat(50), 'x'.repeat(40)],
  ])('%j is named %j', (code, name) => {
    expect(firstFilledLine(code)).toBe(name)
  })
})

import { describe, expect, it } from 'vitest'
import { snippetName } from './snippetName'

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

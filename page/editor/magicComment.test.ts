import { describe, expect, it } from 'vitest'
import { toggleMagicComment } from './magicComment'

describe('toggleMagicComment', () => {
  it.each([
    ['x', 'x //?'],
    ['x //?', 'x'],
    ['x   // ?  ', 'x'],
    ['//?', ''],
    ['', ' //?'],
    ['   ', ' //?'],
    ['a // why?', 'a // why? //?'],
    ['x\t//?\t', 'x'],
    ['x  ', 'x //?'],
  ])('%j becomes %j', (line, toggled) => {
    expect(toggleMagicComment(line)).toBe(toggled)
  })
})

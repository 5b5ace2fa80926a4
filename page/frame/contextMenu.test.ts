import { describe, expect, it } from 'vitest'
import { contextMenuX } from './contextMenu'

describe('contextMenuX', () => {
  it.each([
    // A right click 100 px from the right of a 1200 px window.
    [1100, 1200, 972],
    [972, 1200, 972],
    [971, 1200, 971],
    [10, 1200, 10],
    [1199, 1200, 972],
  ])('a right click at x = %i in a %i px window opens the menu at %i', (pointer, width, expected) => {
    expect(contextMenuX(pointer, width)).toBe(expected)
  })
})

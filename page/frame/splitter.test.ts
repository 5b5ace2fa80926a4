import { describe, expect, it } from 'vitest'
import { splitPercent } from './splitter'

const box = { left: 100, top: 50, width: 1000, height: 500 }

describe('splitPercent', () => {
  it.each([
    { name: 'side by side follows x', pointer: { x: 475.2, y: 0 }, stacked: false, offset: 0, percent: 37.52 },
    { name: 'stacked follows y', pointer: { x: 0, y: 300 }, stacked: true, offset: 0, percent: 50 },
    {
      name: 'stacked measures from below an offset',
      pointer: { x: 0, y: 345 },
      stacked: true,
      offset: 45,
      percent: 50,
    },
    { name: 'past the far edge stops at 90', pointer: { x: 5000, y: 0 }, stacked: false, offset: 0, percent: 90 },
    { name: 'before the near edge stops at 10', pointer: { x: -50, y: 0 }, stacked: false, offset: 0, percent: 10 },
    { name: 'above the offset stops at 10', pointer: { x: 0, y: 60 }, stacked: true, offset: 45, percent: 10 },
  ])('$name', ({ pointer, stacked, offset, percent }) => {
    expect(splitPercent(pointer, box, stacked, offset)).toBeCloseTo(percent, 10)
  })

  it.each([
    { name: 'zero width', box: { ...box, width: 0 }, stacked: false },
    { name: 'zero height', box: { ...box, height: 0 }, stacked: true },
    { name: 'unmeasured', box: { ...box, width: Number.NaN }, stacked: false },
  ])('a box of $name gives no share', ({ box: empty, stacked }) => {
    expect(splitPercent({ x: 300, y: 300 }, empty, stacked)).toBeNull()
  })
})

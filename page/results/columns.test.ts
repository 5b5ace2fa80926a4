import { describe, expect, it } from 'vitest'
import { columnBudget } from './columns'

describe('columnBudget', () => {
  it.each([
    { width: 428, twenty: 160, columns: 50 },
    { width: 429, twenty: 161, columns: 49 },
    { width: 28, twenty: 160, columns: 0 },
    { width: 100, twenty: 160, columns: 9 },
    { width: 10, twenty: 160, columns: -3 },
  ])('a $width px body with twenty digits in $twenty px fits $columns', ({ width, twenty, columns }) => {
    expect(columnBudget(width, twenty)).toBe(columns)
  })

  it.each([0, -5, Number.NaN])('an unmeasured font (%s px) keeps the widest budget', (twenty) => {
    expect(columnBudget(400, twenty)).toBe(72)
  })
})

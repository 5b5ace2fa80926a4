import { describe, expect, it } from 'vitest'
import { menuKeyMove, nextEnabled, type MenuPlace } from './menuKeys'

describe('nextEnabled', () => {
  it.each([
    { enabled: [true, true, true], at: 2, step: 1, expected: 0 },
    { enabled: [true, true, true], at: 0, step: -1, expected: 2 },
    { enabled: [true, false, true], at: 0, step: 1, expected: 2 },
    { enabled: [true, false, false, true], at: 3, step: -1, expected: 0 },
    { enabled: [false, true, false], at: 1, step: 1, expected: 1 },
    { enabled: [false, false], at: 0, step: 1, expected: null },
  ] as const)('from $at by $step in $enabled is $expected', ({ enabled, at, step, expected }) => {
    expect(nextEnabled(enabled, at, step)).toBe(expected)
  })
})

describe('menuKeyMove', () => {
  // Seven groups; the current one shows five rows, the first and fourth disabled.
  const rowsEnabled = [false, true, true, false, true]
  const inGroups = (index: number): MenuPlace => ({
    focus: { column: 'groups', index },
    group: index,
    groupCount: 7,
    rowsEnabled,
  })
  const inRows = (index: number): MenuPlace => ({
    focus: { column: 'rows', index },
    group: 2,
    groupCount: 7,
    rowsEnabled,
  })

  it.each([
    ['ArrowDown', inGroups(6), { column: 'groups', index: 0 }],
    ['ArrowUp', inGroups(0), { column: 'groups', index: 6 }],
    ['ArrowDown', inGroups(2), { column: 'groups', index: 3 }],
    ['ArrowRight', inGroups(2), { column: 'rows', index: 1 }],
    ['ArrowLeft', inGroups(2), { column: 'groups', index: 2 }],
    ['ArrowDown', inRows(4), { column: 'rows', index: 1 }],
    ['ArrowUp', inRows(1), { column: 'rows', index: 4 }],
    ['ArrowDown', inRows(2), { column: 'rows', index: 4 }],
    ['ArrowRight', inRows(2), null],
    ['ArrowLeft', inRows(4), { column: 'groups', index: 2 }],
    ['Escape', inRows(1), 'close'],
    ['Escape', inGroups(0), 'close'],
    ['Enter', inRows(1), null],
    ['a', inGroups(1), null],
  ] as const)('%s in %o moves to %o', (key, place, expected) => {
    expect(menuKeyMove(key, place)).toEqual(expected)
  })

  it('leaves ArrowRight alone when the group has no enabled row', () => {
    expect(menuKeyMove('ArrowRight', { ...inGroups(0), rowsEnabled: [false, false] })).toBeNull()
  })
})

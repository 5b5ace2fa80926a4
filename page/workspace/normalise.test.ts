import { describe, expect, it } from 'vitest'
import { deepestLevel, normaliseValue } from './normalise'
import { valueText, type ValueNode } from './values'

describe('normaliseValue', () => {
  it.each<[string, ValueNode]>([
    ['a list', { t: 'node', kind: 'list', label: 'Array(2) ', items: [{ v: { t: 'number', v: '1' } }], more: 1 }],
    [
      'a map',
      {
        t: 'node',
        kind: 'object',
        label: 'Map(1) ',
        items: [{ mk: { t: 'string', v: 'a' }, v: { t: 'null', v: 'null' } }],
      },
    ],
    ['a handle', { t: 'handle', id: { deep: 1 }, kind: 'object', label: '' }],
    ['a class', { t: 'function', v: 'Cake', cls: true }],
    ['an error', { t: 'error', v: 'Error: x\n  at y' }],
  ])('reads %s the same as before', (_, node) => {
    expect(valueText(normaliseValue(node))).toBe(valueText(node))
  })

  it.each<[string, unknown, string]>([
    ['a bare number', 5, '5'],
    ['null', null, 'null'],
    ['nothing', undefined, ''],
    ['a node without items', { t: 'node', kind: 'list' }, '[]'],
    ['items that are not a list', { t: 'node', kind: 'list', items: 'abc', more: 2 }, '[ … ]'],
    ['items that are not records', { t: 'node', kind: 'list', items: [null, 3, { v: 'x' }] }, '[ null, 3, x ]'],
    ['a broken count', { t: 'node', kind: 'list', items: [], more: -4 }, '[]'],
    ['an object as text', { t: 'string', v: { toString: 1 } }, "''"],
    ['a missing tag', { v: 'text' }, 'text'],
    ['a numeric key', { t: 'node', items: [{ k: 1, v: { t: 'number', v: '2' } }] }, '{ 1: 2 }'],
  ])('turns %s into a drawable value', (_, raw, text) => {
    expect(valueText(normaliseValue(raw))).toBe(text)
  })

  it('cuts a cyclic value at a fixed depth', () => {
    const cyclic: Record<string, unknown> = { t: 'node', kind: 'list', label: '' }
    cyclic.items = [{ v: cyclic }]
    let node = normaliseValue(cyclic)
    let depth = 0
    while (node.t === 'node') {
      node = node.items![0].v
      depth++
    }
    expect(depth).toBe(deepestLevel)
  })

  it('returns an already normalised value as it is', () => {
    const once = normaliseValue({ t: 'node', kind: 'list', items: [] })
    expect(normaliseValue(once)).toBe(once)
  })
})

import { describe, expect, it } from 'vitest'
import {
  collapsedValue,
  fitValue,
  fitsColumns,
  isConsoleKind,
  itemText,
  limitDepth,
  plainValueText,
  quoteString,
  valueText,
  type ValueItem,
  type ValueNode,
} from './values'

const num = (n: number): ValueNode => ({ t: 'number', v: String(n) })
const str = (v: string): ValueNode => ({ t: 'string', v })
const el = (v: ValueNode): ValueItem => ({ v })
const list = (values: ValueNode[], more = 0, label = ''): ValueNode => ({
  t: 'node',
  kind: 'list',
  label,
  items: values.map(el),
  ...(more ? { more } : {}),
})
const obj = (entries: Record<string, ValueNode>, label = ''): ValueNode => ({
  t: 'node',
  kind: 'object',
  label,
  items: Object.entries(entries).map(([k, v]) => ({ k, v })),
})
const range = (n: number) => Array.from({ length: n }, (_, i) => num(i))

describe('quoteString', () => {
  it.each([
    ['abc', "'abc'"],
    ["it's", `"it's"`],
    [`it's "x"`, '`it\'s "x"`'],
    ['a\'b"c`d', "'a\\'b\"c`d'"],
    ['line\nbreak\r\ttab', "'line\\nbreak\\r\\ttab'"],
    ['back\\slash', "'back\\\\slash'"],
    ['', "''"],
  ])('%j reads %s', (text, quoted) => {
    expect(quoteString(text)).toBe(quoted)
  })
})

describe('valueText', () => {
  it.each<[string, ValueNode, string]>([
    ['string', str('a\nb'), "'a\\nb'"],
    ['function', { t: 'function', v: 'add', cls: false }, 'ƒ add()'],
    ['class', { t: 'function', v: 'Point', cls: true }, 'class Point'],
    ['list handle', { t: 'handle', id: 7, label: 'Array(3) ', kind: 'list' }, 'Array(3) […]'],
    ['object handle', { t: 'handle', id: 'x', label: '', kind: 'object' }, '{…}'],
    ['list', list(range(4).slice(1)), '[ 1, 2, 3 ]'],
    [
      'map',
      { t: 'node', kind: 'object', label: 'Map(1) ', items: [{ mk: str('a'), v: num(1) }] },
      "Map(1) { 'a' => 1 }",
    ],
    ['sent and more', list(range(3).slice(1), 5), '[ 1, 2, … ]'],
    ['only more', list([], 3), '[ … ]'],
    ['empty list', list([]), '[]'],
    ['empty object', obj({}), '{}'],
    ['error keeps its lines', { t: 'error', v: 'Error: x\n  at y' }, 'Error: x\n  at y'],
    ['other', { t: 'other', v: '[expired: run again]' }, '[expired: run again]'],
    ['scalar', { t: 'date', v: '2024-01-01T00:00:00.000Z' }, '2024-01-01T00:00:00.000Z'],
    ['unknown tag', { t: 'bigint', v: '10n' }, '10n'],
  ])('%s', (_, node, text) => {
    expect(valueText(node)).toBe(text)
  })

  it.each<[string, ValueItem, string]>([
    ['property', { k: 'a', v: num(1) }, 'a: 1'],
    ['empty key wins over map key', { k: '', mk: str('m'), v: num(1) }, ': 1'],
    ['map key', { mk: num(2), v: str('b') }, "2 => 'b'"],
    ['element', { v: num(3) }, '3'],
  ])('item: %s', (_, item, text) => {
    expect(itemText(item)).toBe(text)
  })
})

describe('plainValueText and isConsoleKind', () => {
  it('leaves strings bare only when raw', () => {
    expect(plainValueText(str("it's"), true)).toBe("it's")
    expect(plainValueText(str('a'), false)).toBe("'a'")
    expect(plainValueText(num(1), true)).toBe('1')
  })

  it.each([
    ['log', true],
    ['warn', true],
    ['error-log', true],
    ['note', false],
    ['error', false],
    ['expression', false],
  ])('%s is a console kind: %s', (kind, expected) => {
    expect(isConsoleKind(kind)).toBe(expected)
  })
})

describe('limitDepth', () => {
  const deep = obj({ a: obj({ b: obj({ c: obj({ d: num(1) }) }) }) })

  it('keeps the given number of levels and collapses the next', () => {
    expect(valueText(limitDepth(deep, 3))).toBe('{ a: { b: { c: {…} } } }')
    expect(valueText(limitDepth(deep, 1))).toBe('{ a: {…} }')
    expect(valueText(limitDepth(deep, 0))).toBe('{…}')
  })

  it('collapses nested handles, cuts nested errors, and never collapses empty nodes', () => {
    const node = list([
      { t: 'handle', id: 1, label: 'Set(2) ', kind: 'object' },
      { t: 'error', v: 'TypeError: no\n    at f' },
      list([]),
    ])
    expect(valueText(limitDepth(node, 3))).toBe('[ Set(2) {…}, TypeError: no, [] ]')
    expect(limitDepth(list([]), 0)).toEqual(list([]))
  })

  it('limits map keys and leaves its argument alone', () => {
    const node: ValueNode = {
      t: 'node',
      kind: 'object',
      label: 'Map(1) ',
      items: [{ mk: list([num(1)]), v: num(2) }],
    }
    const before = structuredClone(node)
    expect(valueText(limitDepth(node, 1))).toBe('Map(1) { […] => 2 }')
    expect(node).toEqual(before)
  })
})

describe('collapsedValue and fitsColumns', () => {
  it('collapses to the label and empty brackets', () => {
    expect(collapsedValue(list([num(1)], 0, 'Int8Array(1) '))).toEqual({
      t: 'other',
      v: 'Int8Array(1) […]',
    })
    expect(collapsedValue(obj({ a: num(1) }, 'Foo '))).toEqual({ t: 'other', v: 'Foo {…}' })
  })

  it('fails on a line feed and counts UTF-16 units', () => {
    expect(fitsColumns({ t: 'other', v: 'a\nb' }, 72)).toBe(false)
    expect(fitsColumns(str('😀'), 4)).toBe(true)
    expect(fitsColumns(str('😀'), 3)).toBe(false)
  })
})

describe('fitValue', () => {
  const hundred = list(range(10), 90)

  it.each<[string, ValueNode, number | undefined, string]>([
    ['ten of a hundred at 20 columns', hundred, 20, '[ 0, 1, 2, 3, 4, … ]'],
    ['ten of a hundred at 16 columns', hundred, 16, '[ 0, 1, 2, … ]'],
    ['two long strings', list([str('x'.repeat(30)), str('y'.repeat(30))]), 16, 'Array(2)'],
    ['never fits, counting unsent items', list([str('x'.repeat(30))], 4), 16, 'Array(5)'],
    ['labelled list that never fits', list([str('x'.repeat(80))], 2, 'Uint8Array(3) '), 72, 'Uint8Array(3)'],
    ['object that never fits', obj({ a: str('x'.repeat(80)) }, 'Big '), 72, 'Big {…}'],
    ['one item that does not fit', list([str('x'.repeat(80))]), 72, 'Array(1)'],
    ['deepest fitting depth', obj({ a: obj({ b: obj({ c: obj({ d: num(1) }) }) }) }), 72, '{ a: { b: { c: {…} } } }'],
    ['falls back to depth 1', obj({ a: obj({ b: str('x'.repeat(10)) }) }), 16, '{ a: {…} }'],
    ['cols 5 acts as 16', hundred, 5, '[ 0, 1, 2, … ]'],
    [
      'cols 200 acts as 72',
      list(range(30)),
      200,
      `[ ${range(19)
        .map((n) => n.v)
        .join(', ')}, … ]`,
    ],
    [
      'no cols means 72',
      list(range(30)),
      undefined,
      `[ ${range(19)
        .map((n) => n.v)
        .join(', ')}, … ]`,
    ],
    ['only unsent items', list([], 3), 16, '[ … ]'],
    ['top-level handle', { t: 'handle', id: 1, label: 'Array(9) ', kind: 'list' }, 16, 'Array(9) […]'],
  ])('%s', (_, node, cols, text) => {
    expect(valueText(fitValue(node, cols))).toBe(text)
  })

  it('cuts to the longest prefix and counts what was dropped as more', () => {
    expect(fitValue(hundred, 20)).toMatchObject({ more: 95, items: range(5).map(el) })
  })

  it('returns empty nodes, strings, scalars and top-level errors unchanged', () => {
    const unchanged: ValueNode[] = [
      list([]),
      obj({}),
      str('x'.repeat(200)),
      num(1),
      { t: 'error', v: 'Error: a\nb' },
      { t: 'other', v: 'x'.repeat(100) },
    ]
    for (const node of unchanged) expect(fitValue(node, 16)).toBe(node)
  })
})

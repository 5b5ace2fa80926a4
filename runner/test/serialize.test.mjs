import { test } from 'node:test'
import assert from 'node:assert/strict'
import { createValueSerializer, cutString } from '../lib/values/serialize.mjs'

const serialize = (value) => createValueSerializer().serialize(value)
const number = (v) => ({ t: 'number', v })
const string = (v) => ({ t: 'string', v })

class Point {
  constructor() {
    this.x = 1
  }
}

test('scalars and object-like scalars are formatted by the sender', () => {
  const cases = [
    ['text', string('text')],
    [-0, number('-0')],
    [NaN, number('NaN')],
    [12n, { t: 'bigint', v: '12n' }],
    [true, { t: 'boolean', v: 'true' }],
    [null, { t: 'null', v: 'null' }],
    [undefined, { t: 'undefined', v: 'undefined' }],
    [Symbol('s'), { t: 'symbol', v: 'Symbol(s)' }],
    [new Date(0), { t: 'date', v: '1970-01-01T00:00:00.000Z' }],
    [new Date(NaN), { t: 'date', v: 'Invalid Date' }],
    [/a+/gi, { t: 'regexp', v: '/a+/gi' }],
    [function named() {}, { t: 'function', v: 'named', cls: false }],
    [() => {}, { t: 'function', v: '(anonymous)', cls: false }],
    [Point, { t: 'function', v: 'Point', cls: true }],
    [Object(5), { t: 'other', v: '[Number: 5]' }],
    [new WeakMap(), { t: 'other', v: 'WeakMap { <items unknown> }' }],
  ]
  for (const [value, expected] of cases) assert.deepEqual(serialize(value), expected, String(expected.v))
})

test('lists and objects carry labels, keys and map keys', () => {
  const cases = [
    [
      [1, , 3],
      {
        t: 'node',
        label: '',
        kind: 'list',
        items: [{ v: number('1') }, { v: { t: 'other', v: '<empty>' } }, { v: number('3') }],
      },
    ],
    [new Uint8Array([7]), { t: 'node', label: 'Uint8Array(1) ', kind: 'list', items: [{ v: number('7') }] }],
    [
      new Map([['a', 1]]),
      { t: 'node', label: 'Map(1) ', kind: 'object', items: [{ mk: string('a'), v: number('1') }] },
    ],
    [new Set(['s']), { t: 'node', label: 'Set(1) ', kind: 'list', items: [{ v: string('s') }] }],
    [new Point(), { t: 'node', label: 'Point ', kind: 'object', items: [{ k: 'x', v: number('1') }] }],
    [
      Object.assign(Object.create(null), { 'a-b': 1 }),
      { t: 'node', label: '[Object: null prototype] ', kind: 'object', items: [{ k: "'a-b'", v: number('1') }] },
    ],
    [{ [Symbol('k')]: 2 }, { t: 'node', label: '', kind: 'object', items: [{ k: '[Symbol(k)]', v: number('2') }] }],
    [{}, { t: 'node', label: '', kind: 'object', items: [] }],
  ]
  for (const [value, expected] of cases) assert.deepEqual(serialize(value), expected, expected.label)
})

test('getters are named, never called', () => {
  let called = false
  const value = {
    get a() {
      called = true
      return 1
    },
    set b(v) {},
    get c() {
      return 1
    },
    set c(v) {},
  }
  assert.deepEqual(
    serialize(value).items.map((item) => item.v.v),
    ['[Getter]', '[Setter]', '[Getter/Setter]'],
  )
  assert.equal(called, false)
})

test('cycles, long strings and long lists stay bounded', () => {
  const cyclic = { name: 'root' }
  cyclic.self = cyclic
  assert.deepEqual(serialize(cyclic).items[1], { k: 'self', v: { t: 'other', v: '[Circular]' } })

  const long = 'x'.repeat(20000)
  assert.equal(serialize(long).v, cutString(long))
  assert.equal(serialize({ [long]: 1 }).items[0].k, cutString(long))
  assert.ok(cutString(long).length < 10100 && cutString(long).endsWith('…'))

  const list = serialize(Array.from({ length: 250 }, (_, i) => i))
  assert.equal(list.items.length, 100)
  assert.equal(list.more, 150)
})

test('deeper levels become handles that expand while the serializer lives', () => {
  const serializer = createValueSerializer()
  const tree = serializer.serialize({ a: { b: { c: { d: 1 } } } })
  const handle = tree.items[0].v.items[0].v.items[0].v
  assert.deepEqual({ ...handle, id: 0 }, { t: 'handle', id: 0, label: '', kind: 'object' })
  assert.deepEqual(serializer.expand(handle.id), {
    t: 'node',
    label: '',
    kind: 'object',
    items: [{ k: 'd', v: number('1') }],
  })
  assert.equal(serializer.expand(9999), null)

  // Past the item budget, nested objects are sent as handles too.
  const wide = serializer.serialize(Array.from({ length: 90 }, () => ({ a: [1, 2, 3] })))
  assert.ok(wide.items.some((item) => item.v.t === 'handle'))
  assert.ok(wide.items.every((item) => item.v.t === 'handle' || item.v.t === 'node'))
})

test('hostile values never make it throw', () => {
  const { proxy, revoke } = Proxy.revocable({}, {})
  revoke()
  const trap = new Proxy(
    {},
    {
      ownKeys() {
        throw new Error('trap')
      },
    },
  )
  const badError = Object.assign(new Error('x'), {})
  Object.defineProperty(badError, 'stack', {
    get() {
      throw new Error('stack')
    },
  })
  for (const value of [
    proxy,
    trap,
    badError,
    Object.create(
      new Proxy(
        {},
        {
          getPrototypeOf() {
            throw new Error('p')
          },
        },
      ),
    ),
  ]) {
    const node = serialize(value)
    assert.equal(typeof node.t, 'string')
  }
  assert.deepEqual(serialize(proxy), { t: 'other', v: '<unreadable>' })
})

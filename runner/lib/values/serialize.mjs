// Turns any JavaScript value into a value tree for the output pane: a few
// levels at once under an item budget, deeper objects as handles that are
// opened on demand. Plain JavaScript with no host API, so that a page run in
// the browser can use the same code. It never runs user code: getters are
// shown as such, and it never throws, whatever the value.

const EAGER_DEPTH = 3
const ITEM_BUDGET = 200
const NODE_ITEMS = 100
const STRING_LIMIT = 10000

const IDENTIFIER = /^[A-Za-z_$][\w$]*$/
const objectToString = Object.prototype.toString
const functionToString = Function.prototype.toString
const mapEntries = Map.prototype.entries
const setValues = Set.prototype.values
const TypedArray = Object.getPrototypeOf(Uint8Array)
const typedArrayLength = Object.getOwnPropertyDescriptor(TypedArray.prototype, 'length').get
const mapSize = Object.getOwnPropertyDescriptor(Map.prototype, 'size').get
const setSize = Object.getOwnPropertyDescriptor(Set.prototype, 'size').get

/** Cuts a long string, marking the cut. */
export function cutString(text) {
  return text.length > STRING_LIMIT ? text.slice(0, STRING_LIMIT) + '…' : text
}

function attempt(work, fallback) {
  try {
    return work()
  } catch {
    return fallback
  }
}

function ownValue(target, key) {
  const descriptor = Object.getOwnPropertyDescriptor(target, key)
  return descriptor && 'value' in descriptor ? descriptor.value : undefined
}

function constructorName(value) {
  let proto = Object.getPrototypeOf(value)
  while (proto !== null) {
    const name = ownValue(ownValue(proto, 'constructor') ?? {}, 'name')
    if (typeof name === 'string' && name !== '') return cutString(name)
    proto = Object.getPrototypeOf(proto)
  }
  return null
}

function keyText(key) {
  if (typeof key === 'symbol') return cutString(`[${key.toString()}]`)
  return IDENTIFIER.test(key) ? cutString(key) : `'${cutString(key).replace(/\\/g, '\\\\').replace(/'/g, "\\'")}'`
}

function scalar(value) {
  switch (typeof value) {
    case 'string':
      return { t: 'string', v: cutString(value) }
    case 'number':
      return { t: 'number', v: Object.is(value, -0) ? '-0' : String(value) }
    case 'bigint':
      return { t: 'bigint', v: `${value}n` }
    case 'boolean':
      return { t: 'boolean', v: String(value) }
    case 'undefined':
      return { t: 'undefined', v: 'undefined' }
    case 'symbol':
      return { t: 'symbol', v: cutString(value.toString()) }
    default:
      return value === null ? { t: 'null', v: 'null' } : null
  }
}

function functionNode(fn) {
  const name = ownValue(fn, 'name')
  const source = attempt(() => functionToString.call(fn), '')
  return {
    t: 'function',
    v: typeof name === 'string' && name !== '' ? cutString(name) : '(anonymous)',
    cls: source.startsWith('class'),
  }
}

function defaultErrorText(error) {
  const stack = attempt(() => error.stack, undefined)
  if (typeof stack === 'string' && stack !== '') return stack
  return `${attempt(() => String(error.name), 'Error')}: ${attempt(() => String(error.message), '')}`
}

/** Scalars that happen to be objects: dates, patterns, errors, boxed values. */
function objectScalar(value, tag, errorText) {
  switch (tag) {
    case '[object Date]': {
      const time = Date.prototype.getTime.call(value)
      return { t: 'date', v: Number.isNaN(time) ? 'Invalid Date' : Date.prototype.toISOString.call(value) }
    }
    case '[object RegExp]':
      return { t: 'regexp', v: RegExp.prototype.toString.call(value) }
    case '[object Error]':
      return { t: 'error', v: cutString(errorText(value)) }
    case '[object Number]':
      return { t: 'other', v: `[Number: ${Number.prototype.valueOf.call(value)}]` }
    case '[object String]':
      return { t: 'other', v: `[String: '${cutString(String.prototype.valueOf.call(value))}']` }
    case '[object Boolean]':
      return { t: 'other', v: `[Boolean: ${Boolean.prototype.valueOf.call(value)}]` }
    case '[object WeakMap]':
    case '[object WeakSet]':
    case '[object WeakRef]':
      return { t: 'other', v: `${tag.slice(8, -1)} { <items unknown> }` }
    default:
      return null
  }
}

/**
 * The shape of a list or object: its label, its kind and its items, read
 * without calling any of its getters. `count` is the number of items;
 * `item(i)` reads one.
 */
function shapeOf(value, tag) {
  if (Array.isArray(value)) {
    const name = constructorName(value)
    return {
      label: name === 'Array' ? '' : `${name ?? 'Array'}(${value.length}) `,
      kind: 'list',
      count: value.length,
      item: (i) => (Object.hasOwn(value, i) ? property(value, i) : { node: { t: 'other', v: '<empty>' } }),
    }
  }
  if (value instanceof TypedArray) {
    const length = typedArrayLength.call(value)
    return {
      label: `${constructorName(value)}(${length}) `,
      kind: 'list',
      count: length,
      item: (i) => ({ value: value[i] }),
    }
  }
  if (tag === '[object Map]') {
    const entries = [...mapEntries.call(value)]
    return {
      label: `${constructorName(value) ?? 'Map'}(${mapSize.call(value)}) `,
      kind: 'object',
      count: entries.length,
      item: (i) => ({ key: entries[i][0], value: entries[i][1] }),
    }
  }
  if (tag === '[object Set]') {
    const values = [...setValues.call(value)]
    return {
      label: `${constructorName(value) ?? 'Set'}(${setSize.call(value)}) `,
      kind: 'list',
      count: values.length,
      item: (i) => ({ value: values[i] }),
    }
  }
  const symbols = Object.getOwnPropertySymbols(value)
  const names = Object.keys(value)
  const keys =
    symbols.length === 0
      ? names
      : [...names, ...symbols.filter((s) => Object.prototype.propertyIsEnumerable.call(value, s))]
  return {
    label: objectLabel(value, tag),
    kind: 'object',
    count: keys.length,
    item: (i) => Object.assign(property(value, keys[i]), { name: keyText(keys[i]) }),
  }
}

/** A property's value, or the tree that names its accessor (never invoked). */
function property(target, key) {
  const descriptor = Object.getOwnPropertyDescriptor(target, key)
  if (!descriptor) return { value: undefined }
  if ('value' in descriptor) return { value: descriptor.value }
  return {
    node: {
      t: 'other',
      v: descriptor.get && descriptor.set ? '[Getter/Setter]' : descriptor.get ? '[Getter]' : '[Setter]',
    },
  }
}

function objectLabel(value, tag) {
  const proto = Object.getPrototypeOf(value)
  if (proto === null) return '[Object: null prototype] '
  if (tag === '[object Arguments]') return 'Arguments '
  const name = constructorName(value)
  if (name === 'Object') {
    const ownTag = tag.slice(8, -1)
    return ownTag === 'Object' ? '' : `Object [${ownTag}] `
  }
  return `${name ?? 'Object'} `
}

/**
 * A serializer with its own handle table. `peek(value)` may describe an
 * object that plain JavaScript cannot see into (a proxy, a promise's state)
 * and `errorText(error)` gives an error's text; both are optional.
 * @param {{ peek?: (value: unknown) => object | null, errorText?: (error: unknown) => string }} [options]
 */
export function createValueSerializer({ peek = () => null, errorText = defaultErrorText } = {}) {
  const handles = new Map()
  let nextHandle = 1

  function describe(value, depth, walk) {
    const plain = scalar(value)
    if (plain) return plain
    // Asked first: a proxy's traps run on any other look at it.
    const peeked = peek(value)
    if (peeked) return peeked
    if (typeof value === 'function') return functionNode(value)
    const tag = objectToString.call(value)
    const special = objectScalar(value, tag, errorText)
    if (special) return special
    if (walk.ancestors.includes(value)) return { t: 'other', v: '[Circular]' }
    const shape = shapeOf(value, tag)
    if (shape.count > 0 && (depth >= EAGER_DEPTH || walk.budget <= 0)) {
      const id = nextHandle++
      handles.set(id, value)
      return { t: 'handle', id, label: shape.label, kind: shape.kind }
    }
    walk.ancestors.push(value)
    const items = []
    const shown = Math.min(shape.count, NODE_ITEMS)
    for (let i = 0; i < shown; i++) {
      walk.budget--
      items.push(itemOf(shape, i, depth, walk))
    }
    walk.ancestors.pop()
    const node = { t: 'node', label: shape.label, kind: shape.kind, items }
    if (shape.count > shown) node.more = shape.count - shown
    return node
  }

  // These two run for every value of a flood, where a page's code is still
  // cold: a try block each, not a closure for `attempt`.
  function itemOf(shape, index, depth, walk) {
    let entry
    try {
      entry = shape.item(index)
    } catch {
      entry = { node: { t: 'other', v: '<unreadable>' } }
    }
    const item = {}
    if (entry.name !== undefined) item.k = entry.name
    if ('key' in entry) item.mk = safeDescribe(entry.key, depth + 1, walk)
    item.v = entry.node ?? safeDescribe(entry.value, depth + 1, walk)
    return item
  }

  function safeDescribe(value, depth, walk) {
    try {
      return describe(value, depth, walk)
    } catch {
      return { t: 'other', v: '<unreadable>' }
    }
  }

  // The objects being walked, a few at most: the walk stops at EAGER_DEPTH.
  const freshWalk = () => ({ budget: ITEM_BUDGET, ancestors: [] })

  return {
    /** The value tree of any value. */
    serialize(value) {
      return safeDescribe(value, 0, freshWalk())
    },
    /** The opened tree of a handle, or null when the handle is unknown. */
    expand(id) {
      if (!handles.has(id)) return null
      return safeDescribe(handles.get(id), 0, freshWalk())
    },
  }
}

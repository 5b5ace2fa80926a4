import type { ValueItem, ValueNode } from './values'

/**
 * Deeper levels than this are cut: a posted value may nest without end (the
 * page's structured clone keeps cycles), and the views recurse per level.
 */
export const deepestLevel = 64

const cutLevel: ValueNode = Object.freeze({ t: 'other', v: '…' })

const normalised = new WeakSet<object>()
const byRaw = new WeakMap<object, ValueNode>()

/**
 * A well-formed copy of a value tree that arrived from outside the page's own
 * code (a run's page posts whatever it likes): every field the views read gets
 * the type they expect, so drawing it cannot throw. A tree that already has the
 * right shape reads the same afterwards.
 */
export function normaliseValue(raw: unknown): ValueNode {
  return normaliseAt(raw, 0)
}

function normaliseAt(raw: unknown, level: number): ValueNode {
  if (raw === null || typeof raw !== 'object') return { t: 'other', v: scalarText(raw) }
  const record = raw as Record<string, unknown>
  if (record.t !== 'node') return level >= deepestLevel ? cutLevel : build(record, level)
  // Only nodes are kept: a leaf costs less to copy again than to look up, and a flood brings thousands.
  if (normalised.has(raw)) return raw as ValueNode
  if (level >= deepestLevel) return cutLevel
  const known = byRaw.get(raw)
  if (known) return known
  const node = build(record, level)
  normalised.add(node)
  byRaw.set(raw, node)
  return node
}

function build(raw: Record<string, unknown>, level: number): ValueNode {
  const t = typeof raw.t === 'string' ? raw.t : 'other'
  switch (t) {
    case 'node':
      return {
        t,
        label: text(raw.label),
        kind: text(raw.kind),
        items: Array.isArray(raw.items) ? raw.items.map((item) => normaliseItem(item, level + 1)) : [],
        more: count(raw.more),
      }
    case 'handle':
      return { t, id: raw.id, label: text(raw.label), kind: text(raw.kind) }
    case 'function':
      return { t, v: text(raw.v), cls: raw.cls === true }
    default:
      return { t, v: text(raw.v) }
  }
}

function normaliseItem(raw: unknown, level: number): ValueItem {
  if (raw === null || typeof raw !== 'object') return { v: normaliseAt(raw, level) }
  const { k, mk, v } = raw as Record<string, unknown>
  const item: ValueItem = { v: normaliseAt(v, level) }
  if (k !== undefined) item.k = text(k)
  else if (mk !== undefined) item.mk = normaliseAt(mk, level)
  return item
}

function scalarText(value: unknown): string {
  return value === undefined ? '' : String(value)
}

function text(value: unknown): string {
  return typeof value === 'string' || typeof value === 'number' || typeof value === 'boolean' ? String(value) : ''
}

function count(value: unknown): number {
  return typeof value === 'number' && Number.isInteger(value) && value > 0 ? value : 0
}

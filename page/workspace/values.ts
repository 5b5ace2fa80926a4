// Output entries and value trees, and the pure functions that turn values into
// one-line text. The engine has already formatted every scalar; these only lay
// the pieces out and shrink a value until it fits a column budget.
import type { ConsoleKind, EntryFields, MessageRecord, ValueItem, ValueNode } from '../../protocol/messages'

export type { MessageRecord, ValueItem, ValueNode }

/** The widest column budget for a value's one-line text, and the most items a cut keeps. */
export const maxInlineColumns = 72

/** The narrowest column budget `fitValue` works with. */
const minInlineColumns = 16

/** One result line of a run, with its page-wide id and its key stable across runs; made once and never changed. */
export interface OutputEntry extends EntryFields {
  id: number
  key: string
}

/** The string as a quoted literal, choosing the quote that needs no escaping. */
export function quoteString(text: string): string {
  const quote = ["'", '"', '`'].find((q) => !text.includes(q)) ?? "'"
  let body = text.replaceAll('\\', '\\\\').replaceAll('\n', '\\n').replaceAll('\r', '\\r').replaceAll('\t', '\\t')
  if (quote === "'") body = body.replaceAll("'", "\\'")
  return quote + body + quote
}

function isList(node: ValueNode): boolean {
  return node.kind === 'list'
}

function itemsOf(node: ValueNode): ValueItem[] {
  return node.items ?? []
}

/** The one-line text of a value (a top-level error or "other" may hold line feeds). */
export function valueText(node: ValueNode): string {
  switch (node.t) {
    case 'string':
      return quoteString(String(node.v))
    case 'function':
      return node.cls ? `class ${node.v}` : `ƒ ${node.v}()`
    case 'handle':
      return collapsedText(node)
    case 'node':
      return nodeText(node)
    default:
      return String(node.v)
  }
}

function collapsedText(node: ValueNode): string {
  return (node.label ?? '') + (isList(node) ? '[…]' : '{…}')
}

function nodeText(node: ValueNode): string {
  const [open, close] = isList(node) ? ['[', ']'] : ['{', '}']
  const label = node.label ?? ''
  const items = itemsOf(node)
  if (items.length === 0 && !node.more) return label + open + close
  const parts = items.map(itemText)
  if (node.more) parts.push('…')
  return `${label}${open} ${parts.join(', ')} ${close}`
}

/** The text of one item inside its node's text. */
export function itemText(item: ValueItem): string {
  if (item.k !== undefined) return `${item.k}: ${valueText(item.v)}`
  if (item.mk !== undefined) return `${valueText(item.mk)} => ${valueText(item.v)}`
  return valueText(item.v)
}

/** The export form: a string bare when `raw`, everything else as `valueText`. */
export function plainValueText(node: ValueNode, raw: boolean): string {
  return raw && node.t === 'string' ? String(node.v) : valueText(node)
}

/** Every kind the console lists, and whether its top-level string values show bare. */
const consoleKinds: Record<ConsoleKind, { bareStrings: boolean }> = {
  log: { bareStrings: true },
  warn: { bareStrings: true },
  'error-log': { bareStrings: true },
  note: { bareStrings: false },
}

/** Whether an entry of this kind is listed in the console. */
export function inConsole(kind: string): kind is ConsoleKind {
  return Object.hasOwn(consoleKinds, kind)
}

/** Console kinds show their string values bare ("note" is not one of them). */
export function isConsoleKind(kind: string): boolean {
  return inConsole(kind) && consoleKinds[kind].bareStrings
}

/** A node or handle shown closed, as its label and empty brackets with an ellipsis. */
export function collapsedValue(node: ValueNode): ValueNode {
  return { t: 'other', v: collapsedText(node) }
}

/** A copy in which only `depth` levels of nodes keep their items. */
export function limitDepth(node: ValueNode, depth: number): ValueNode {
  if (node.t === 'handle') return collapsedValue(node)
  if (node.t === 'error') return { ...node, v: String(node.v).split('\n', 1)[0] }
  if (node.t !== 'node' || (itemsOf(node).length === 0 && !node.more)) return node
  if (depth <= 0) return collapsedValue(node)
  return { ...node, items: itemsOf(node).map((item) => limitItemDepth(item, depth - 1)) }
}

function limitItemDepth(item: ValueItem, depth: number): ValueItem {
  const limited: ValueItem = { ...item, v: limitDepth(item.v, depth) }
  if (item.mk !== undefined) limited.mk = limitDepth(item.mk, depth)
  return limited
}

/** True when the value's one-line text has no line feed and is at most `cols` long. */
export function fitsColumns(node: ValueNode, cols: number): boolean {
  const text = valueText(node)
  return !text.includes('\n') && text.length <= cols
}

/**
 * The value, or a shrunk copy, whose one-line text fits `cols` columns where it
 * can: first the deepest depth that fits, then the longest prefix of items, then
 * a short name for the whole value. Strings, scalars and errors are never cut.
 */
export function fitValue(node: ValueNode, cols: number = maxInlineColumns): ValueNode {
  const budget = Math.max(minInlineColumns, Math.min(cols, maxInlineColumns))
  if (node.t === 'handle') return collapsedValue(node)
  if (node.t !== 'node') return node
  // Most values fit whole: they are taken as they are, without a copy.
  if (keptWhole(node, 3) && fitsColumns(node, budget)) return node
  for (const depth of [3, 2, 1]) {
    const candidate = limitDepth(node, depth)
    if (fitsColumns(candidate, budget)) return candidate
  }
  return cutItems(node, budget) ?? shortName(node)
}

/** Whether `limitDepth(node, depth)` would draw the node exactly as it is. */
function keptWhole(node: ValueNode, depth: number): boolean {
  if (node.t === 'handle' || node.t === 'error') return false
  if (node.t !== 'node' || (itemsOf(node).length === 0 && !node.more)) return true
  return (
    depth > 0 &&
    itemsOf(node).every(
      (item) => keptWhole(item.v, depth - 1) && (item.mk === undefined || keptWhole(item.mk, depth - 1)),
    )
  )
}

function totalItems(node: ValueNode): number {
  return itemsOf(node).length + (node.more ?? 0)
}

function cutItems(node: ValueNode, budget: number): ValueNode | undefined {
  const base = limitDepth(node, 1)
  const items = itemsOf(base)
  const total = totalItems(node)
  for (let n = Math.min(items.length - 1, maxInlineColumns); n >= 1; n--) {
    const candidate = { ...base, items: items.slice(0, n), more: total - n }
    if (fitsColumns(candidate, budget)) return candidate
  }
  return undefined
}

function shortName(node: ValueNode): ValueNode {
  if (!isList(node)) return collapsedValue(node)
  const label = (node.label ?? '').trim()
  return { t: 'other', v: label || `Array(${totalItems(node)})` }
}

import { quoteString, type ValueNode } from '../workspace/values'

// A flood draws thousands of values: markup made in one string and parsed once
// costs far less than the same spans made piece by piece.

const escapes: Record<string, string> = { '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;' }

/** The text as markup that shows it as it is, in an element or an attribute. */
export function escaped(text: unknown): string {
  return String(text ?? '').replace(/[&<>"']/g, (character) => escapes[character])
}

const span = (className: string, text: unknown) => `<span class="${escaped(className)}">${escaped(text)}</span>`

/**
 * The markup of a value on one line as coloured spans: its text is exactly
 * the value's one-line text (`valueText`), each piece in a span whose `v-`
 * class colours it.
 */
export function inlineMarkup(node: ValueNode): string {
  switch (node.t) {
    case 'node':
      return nodeMarkup(node)
    case 'handle':
      return span('v-label', node.label) + (node.kind === 'list' ? '[…]' : '{…}')
    case 'string':
      return span('v-string', quoteString(node.v ?? ''))
    case 'function':
      return span('v-op', node.cls ? 'class ' : 'ƒ ') + span('v-key', node.v) + (node.cls ? '' : '()')
    default:
      return span(`v-${node.t ?? ''}`, node.v)
  }
}

function nodeMarkup(node: ValueNode): string {
  const list = node.kind === 'list'
  const items = node.items ?? []
  let markup = (node.label ? span('v-label', node.label) : '') + (list ? '[' : '{')
  if (items.length > 0 || node.more) {
    const parts = items.map((item) => {
      if (item.k !== undefined) return `${span('v-key', item.k)}: ${inlineMarkup(item.v)}`
      if (item.mk !== undefined) return `${inlineMarkup(item.mk)}${span('v-op', ' => ')}${inlineMarkup(item.v)}`
      return inlineMarkup(item.v)
    })
    if (node.more) parts.push(span('v-dim', '…'))
    markup += ` ${parts.join(', ')} `
  }
  return markup + (list ? ']' : '}')
}

/** A value drawn alone, without a tree around it: a console string bare, as it was printed, and any other value coloured. */
export function leafMarkup(node: ValueNode, raw: boolean): string {
  return raw && node.t === 'string' ? span('v-raw', node.v) : inlineMarkup(node)
}

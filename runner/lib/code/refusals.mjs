// Decorators and `accessor` fields are refused up front: the transformer
// would drop or mistranslate them without a word.
import { lineIndex } from './parse.mjs'
import { sucrase } from './sucrase.mjs'

const MEMBER_NAME_TOKENS = ['name', 'hash', 'string', 'num', 'bracketL']

function isAccessorModifier(tokens, index, source, { tt, keywords }) {
  const token = tokens[index]
  const next = tokens[index + 1]
  const previous = tokens[index - 1]
  if (token.type !== tt.name || token.contextualKeyword !== keywords._accessor || !next) return false
  if (previous && (previous.type === tt.dot || previous.type === tt.questionDot)) return false
  return (
    MEMBER_NAME_TOKENS.some((name) => next.type === tt[name]) && !source.slice(token.end, next.start).includes('\n')
  )
}

/**
 * The first decorator or `accessor` field as `{ line, id }`, or null.
 * `tokensOf()` answers the transformer's tokens, or null when the code does
 * not parse: the compile step or the run-time reports that.
 * @returns {{ line: number, id: 'eDecorators' | 'eAccessor' } | null}
 */
export function findUnsupported(source, tokensOf) {
  if (!source.includes('@') && !source.includes('accessor')) return null
  const tokens = tokensOf()
  if (!tokens) return null
  const tools = sucrase()
  for (let i = 0; i < tokens.length; i++) {
    if (tokens[i].type === tools.tt.at) return { line: lineIndex(source)(tokens[i].start), id: 'eDecorators' }
    if (isAccessorModifier(tokens, i, source, tools)) {
      return { line: lineIndex(source)(tokens[i].start), id: 'eAccessor' }
    }
  }
  return null
}

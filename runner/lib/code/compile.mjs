// Turns the user's TypeScript and JSX into JavaScript with the same lines.
// Decorators and `accessor` fields are refused up front: the transformer would
// drop or mistranslate them without a word. The transformer is loaded on
// first use, so plain JavaScript never pays for it.
import { createRequire } from 'node:module'

const require = createRequire(import.meta.url)
let sucrase = null

function transformer() {
  sucrase ??= {
    transform: require('sucrase').transform,
    parse: require('sucrase/dist/parser').parse,
    tt: require('sucrase/dist/parser/tokenizer/types').TokenType,
    keywords: require('sucrase/dist/parser/tokenizer/keywords').ContextualKeyword,
  }
  return sucrase
}

function lineAt(source, offset) {
  let line = 1
  for (let i = source.indexOf('\n'); i !== -1 && i < offset; i = source.indexOf('\n', i + 1)) line++
  return line
}

const MEMBER_NAME_TOKENS = ['name', 'hash', 'string', 'num', 'bracketL']

function isAccessorModifier(tokens, index, source, { tt, keywords }) {
  const token = tokens[index]
  const next = tokens[index + 1]
  const previous = tokens[index - 1]
  if (token.type !== tt.name || token.contextualKeyword !== keywords._accessor || !next) return false
  if (previous && (previous.type === tt.dot || previous.type === tt.questionDot)) return false
  return MEMBER_NAME_TOKENS.some((name) => next.type === tt[name]) && !source.slice(token.end, next.start).includes('\n')
}

/** The first decorator or `accessor` field as `{ line, id }`, or null. */
export function findDecorators(source, { typescript, jsx }) {
  if (!source.includes('@') && !source.includes('accessor')) return null
  const tools = transformer()
  let tokens
  try {
    tokens = tools.parse(source, jsx, typescript, false).tokens
  } catch {
    // What does not parse is reported by the compile step or the run-time.
    return null
  }
  for (let i = 0; i < tokens.length; i++) {
    if (tokens[i].type === tools.tt.at) return { line: lineAt(source, tokens[i].start), id: 'eDecorators' }
    if (isAccessorModifier(tokens, i, source, tools)) return { line: lineAt(source, tokens[i].start), id: 'eAccessor' }
  }
  return null
}

const REFUSALS = {
  eDecorators: 'SyntaxError: Tessik does not accept decorators yet.',
  eAccessor: 'SyntaxError: “accessor” is part of decorators, which Tessik does not accept yet.',
}

/**
 * `options`: `typescript`, `jsx` (booleans). Answers `{ code }`, or
 * `{ error: { line, text, msg? } }` for code that cannot run.
 */
export function compile(source, options) {
  const refused = findDecorators(source, options)
  if (refused) return { error: { line: refused.line, text: REFUSALS[refused.id], msg: { id: refused.id } } }
  const transforms = [...(options.typescript ? ['typescript'] : []), ...(options.jsx ? ['jsx'] : [])]
  if (transforms.length === 0) return { code: source }
  try {
    const { code } = transformer().transform(source, {
      transforms,
      jsxRuntime: 'automatic',
      production: true,
      disableESTransforms: true,
    })
    return { code }
  } catch (error) {
    const line = error.loc?.line ?? null
    return { error: { line, text: `SyntaxError: ${String(error.message).replace(/ \(\d+:\d+\)$/, '')}` } }
  }
}

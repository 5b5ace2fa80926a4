// Turns the user's TypeScript and JSX into JavaScript with the same lines.
// Decorators, `accessor` fields and namespaces that hold values are refused up
// front: the transformer would drop or mistranslate them without a word. The
// transformer is loaded on first use, and code that is plain JavaScript with
// nothing to transform never reaches it.
import { createRequire } from 'node:module'
import { runnerMessage } from '../failure.mjs'
import { eachChild, parseCode } from './parse.mjs'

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
  return (
    MEMBER_NAME_TOKENS.some((name) => next.type === tt[name]) && !source.slice(token.end, next.start).includes('\n')
  )
}

const OPENING_BRACES = ['braceL', 'dollarBraceL', 'braceBarL']
const CLOSING_BRACES = ['braceR', 'braceBarR']

/** The index of the token closing the block opened at `open`. */
function blockEnd(tokens, open, { tt }) {
  let depth = 0
  for (let i = open; i < tokens.length; i++) {
    if (OPENING_BRACES.some((name) => tokens[i].type === tt[name])) depth++
    else if (CLOSING_BRACES.some((name) => tokens[i].type === tt[name]) && --depth === 0) return i
  }
  return tokens.length - 1
}

/**
 * For `namespace A.B {`, `module "x" {` or `global {` starting at `index`: the
 * index of the body's opening brace, or -1 when the token starts no such block.
 */
function namespaceBody(tokens, index, { tt, keywords }) {
  const token = tokens[index]
  const isKeyword = [keywords._namespace, keywords._module, keywords._global].includes(token.contextualKeyword)
  if (token.type !== tt.name || !token.isType || !isKeyword) return -1
  const next = tokens[index + 1]
  if (token.contextualKeyword === keywords._global) return next?.type === tt.braceL ? index + 1 : -1
  if (next?.type !== tt.name && next?.type !== tt.string) return -1
  let i = index + 1
  while (tokens[i].type === tt.name || tokens[i].type === tt.dot || tokens[i].type === tt.string) i++
  return tokens[i].type === tt.braceL ? i : -1
}

/** True when the transformer leaves nothing of the namespace body to run. */
function holdsOnlyTypes(body, jsx, tools) {
  try {
    const transforms = ['typescript', ...(jsx ? ['jsx'] : [])]
    const { code } = tools.transform(body, { transforms, disableESTransforms: true })
    return tools
      .parse(code, false, false, false)
      .tokens.every((token) => token.type === tools.tt.semi || token.type === tools.tt.eof)
  } catch {
    return false
  }
}

/**
 * The first namespace (or `module Name {}`) with values in it, as its index,
 * or -1. Its body would vanish: the transformer keeps no namespace. Ambient
 * ones (`declare ...`) and those holding only types vanish harmlessly.
 */
function findValueNamespace(tokens, source, jsx, tools) {
  for (let i = 0; i < tokens.length; i++) {
    const open = namespaceBody(tokens, i, tools)
    if (open === -1) continue
    const close = blockEnd(tokens, open, tools)
    if (tokens[i - 1]?.type === tools.tt._declare || tokens[i].contextualKeyword === tools.keywords._global) {
      i = close
    } else if (!holdsOnlyTypes(source.slice(tokens[open].end, tokens[close].start), jsx, tools)) {
      return i
    }
  }
  return -1
}

const MIGHT_BE_REFUSED = ['@', 'accessor', 'namespace', 'module']

/**
 * The first decorator or `accessor` field, else the first namespace with
 * values, as `{ line, id }`, or null.
 * @returns {{ line: number, id: 'eDecorators' | 'eAccessor' | 'eNamespace' } | null}
 */
export function findUnsupported(source, { typescript, jsx }) {
  if (!MIGHT_BE_REFUSED.some((text) => source.includes(text))) return null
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
  if (!typescript) return null
  const namespace = findValueNamespace(tokens, source, jsx, tools)
  return namespace === -1 ? null : { line: lineAt(source, tokens[namespace].start), id: 'eNamespace' }
}

const MODULE_DECLARATIONS = new Set([
  'ImportDeclaration',
  'ExportNamedDeclaration',
  'ExportDefaultDeclaration',
  'ExportAllDeclaration',
])
const LESS = new Set(['<', '<<'])
const GREATER = new Set(['>', '>>', '>>>'])

/**
 * Whether JavaScript that parsed as such still reads differently as
 * TypeScript. The transformer drops imports (and exports) that it takes for
 * types, and reads `f < T > (x)` or `` f < T > `x` `` as a call with a type
 * argument; a comparison that meets a `>` before a parenthesis or a template
 * somewhere in the code may be that, and so does not count as plain. Only
 * code with both a `<` and a `>` other than an arrow's is walked for it.
 */
function readsAsTypeScript(parsed) {
  const { program, text } = parsed
  if (program.body.some((node) => MODULE_DECLARATIONS.has(node.type))) return true
  if (!text.includes('<') || !/(?<!=)>/.test(text)) return false
  let less = false
  let greaterBeforeCall = false
  const visit = (node) => {
    if (node.type === 'BinaryExpression') {
      if (LESS.has(node.operator)) less = true
      if (
        GREATER.has(node.operator) &&
        (node.right.type === 'TemplateLiteral' || text.slice(node.left.end, node.right.start).includes('('))
      )
        greaterBeforeCall = true
    }
    eachChild(node, visit)
  }
  visit(program)
  return less && greaterBeforeCall
}

/**
 * The parse of `source` when it is plain JavaScript that the transforms would
 * leave exactly as it is, else null.
 */
function plainJavaScript(source) {
  let parsed
  try {
    parsed = parseCode(source)
  } catch {
    return null
  }
  return readsAsTypeScript(parsed) ? null : parsed
}

/**
 * `options`: `typescript`, `jsx` (booleans). Answers `{ code, parsed? }`, with
 * `parsed` the code's parse when it was made here, or `{ error: { line, text,
 * msg? } }` for code that cannot run.
 * @param {string} source
 * @param {{ typescript: boolean, jsx: boolean }} options
 * @returns {{ code?: string, parsed?: import('./parse.mjs').ParsedCode, error?: { line: number | null, text: string } }}
 */
export function compile(source, options) {
  const transforms = [...(options.typescript ? ['typescript'] : []), ...(options.jsx ? ['jsx'] : [])]
  const parsed = transforms.length > 0 ? plainJavaScript(source) : null
  if (parsed) return { code: source, parsed }
  const refused = findUnsupported(source, options)
  if (refused) {
    return { error: { line: refused.line, ...runnerMessage(refused.id) } }
  }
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

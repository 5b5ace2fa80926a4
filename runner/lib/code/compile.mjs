// Turns the user's TypeScript and JSX into JavaScript with the same lines.
// Decorators and `accessor` fields are refused up front; imports that the
// code does not use keep their modules; namespaces that hold values go to a
// compiler that compiles them. Code that is plain JavaScript with nothing to
// transform never reaches a transformer.
import { runnerMessage } from '../failure.mjs'
import { MODULE_DECLARATIONS } from './module-syntax.mjs'
import { compileNamespaces, hasValueNamespace } from './namespaces.mjs'
import { eachChild, parseCode } from './parse.mjs'
import { findUnsupported } from './refusals.mjs'
import { lazyTokens, sucrase } from './sucrase.mjs'
import { syntaxErrorText } from './syntax-errors.mjs'
import { keepUnusedImports } from './unused-imports.mjs'

const LESS = new Set(['<', '<<'])
const GREATER = new Set(['>', '>>', '>>>'])
// What a statement shows of a call with a type argument: a `<`, and a `>`
// before a parenthesis or a template.
const LESS_SIGN = 1
const GREATER_SIGN = 2
export const TYPE_ARGUMENT_SIGNS = LESS_SIGN | GREATER_SIGN

/** Whether code holds both a `<` and a `>` other than an arrow's. */
export const mayHoldTypeArguments = (text) => text.includes('<') && /(?<!=)>/.test(text)

/** The signs of a call with a type argument in a statement, as bits. */
export function typeArgumentSigns(statement, text) {
  let signs = 0
  const visit = (node) => {
    if (node.type === 'BinaryExpression') {
      if (LESS.has(node.operator)) signs |= LESS_SIGN
      if (
        GREATER.has(node.operator) &&
        (node.right.type === 'TemplateLiteral' || text.slice(node.left.end, node.right.start).includes('('))
      )
        signs |= GREATER_SIGN
    }
    eachChild(node, visit)
  }
  visit(statement)
  return signs
}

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
  if (!mayHoldTypeArguments(text)) return false
  let signs = 0
  for (const statement of program.body) signs |= typeArgumentSigns(statement, text)
  return signs === TYPE_ARGUMENT_SIGNS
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

/** The transforms that `options` ask for. */
export const transformsOf = (options) => [
  ...(options.typescript ? ['typescript'] : []),
  ...(options.jsx ? ['jsx'] : []),
]

/**
 * `options`: `typescript`, `jsx` (booleans). Answers `{ code, parsed? }`, with
 * `parsed` the code's parse when it was made here, or `{ error: { line, text,
 * msg? } }` for code that cannot run.
 * @param {string} source
 * @param {{ typescript: boolean, jsx: boolean }} options
 * @returns {{ code?: string, parsed?: import('./parse.mjs').ParsedCode, error?: { line: number | null, text: string } }}
 */
export function compile(source, options) {
  const transforms = transformsOf(options)
  const parsed = transforms.length > 0 ? plainJavaScript(source) : null
  if (parsed) return { code: source, parsed }
  const tokens = lazyTokens(source, options)
  const refused = findUnsupported(source, tokens)
  if (refused) {
    return { error: { line: refused.line, ...runnerMessage(refused.id) } }
  }
  if (transforms.length === 0) return { code: source }
  // Without tokens the code does not parse, and the transform says where.
  const kept =
    options.typescript && source.includes('import') && tokens() ? keepUnusedImports(source, tokens()) : source
  if (options.typescript && hasValueNamespace(kept, tokens, options)) {
    return compileNamespaces(kept, tokens(), options)
  }
  try {
    const { code } = sucrase().transform(kept, {
      transforms,
      jsxRuntime: 'automatic',
      production: true,
      disableESTransforms: true,
      // The option only keeps imports and exports, which code without those
      // words has none of (an escaped keyword is a name); it skips the
      // analyses of the whole file that find the ones to drop.
      keepUnusedImports: !kept.includes('import') && !kept.includes('export'),
    })
    return { code }
  } catch (error) {
    return { error: { line: error.loc?.line ?? null, text: `SyntaxError: ${syntaxErrorText(kept, error)}` } }
  }
}

// TypeScript namespaces that hold values. The transformer drops namespaces,
// so code with one that holds values is compiled by esbuild, which compiles
// them (and every other TypeScript and JSX that the transformer takes), but
// lays the code out anew and drops its comments. Its output is put back on
// the source's lines by its source map, with the magic comments, so that
// values, errors and stack frames name the lines of the source.
import { SourceMap, createRequire } from 'node:module'
import { MAGIC } from './instrument.mjs'
import { eachChild, parseCode } from './parse.mjs'
import { sucrase } from './sucrase.mjs'

const require = createRequire(import.meta.url)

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
 * Whether the code has a namespace (or `module Name {}`) with values in it.
 * Ambient ones (`declare ...`) and those holding only types vanish harmlessly.
 * `tokensOf()` answers the code's tokens, or null when it does not parse.
 */
export function hasValueNamespace(source, tokensOf, { jsx }) {
  if (!source.includes('namespace') && !source.includes('module')) return false
  // Only code with those words needs the tokens, which cost a parse.
  const tokens = tokensOf()
  if (!tokens) return false
  const tools = sucrase()
  for (let i = 0; i < tokens.length; i++) {
    const open = namespaceBody(tokens, i, tools)
    if (open === -1) continue
    const close = blockEnd(tokens, open, tools)
    if (tokens[i - 1]?.type === tools.tt._declare || tokens[i].contextualKeyword === tools.keywords._global) {
      i = close
    } else if (!holdsOnlyTypes(source.slice(tokens[open].end, tokens[close].start), jsx, tools)) {
      return true
    }
  }
  return false
}

/** Offsets of the line breaks inside template literals, which must stay where they are. */
function templateBreaks(code) {
  const breaks = new Set()
  const visit = (node) => {
    if (node.type === 'TemplateElement') {
      for (let at = code.indexOf('\n', node.start); at !== -1 && at < node.end; at = code.indexOf('\n', at + 1)) {
        breaks.add(at)
      }
    }
    eachChild(node, visit)
  }
  visit(parseCode(code).program)
  return breaks
}

/** The 0-based source line of the code that starts a line of the output, or null when none is mapped there. */
function sourceLine(map, outputLine, text) {
  const entry = map.findEntry(outputLine, text.length - text.trimStart().length)
  return entry && 'originalLine' in entry && entry.generatedLine === outputLine ? entry.originalLine : null
}

/**
 * Puts each line of the output on the source line its code came from: lines
 * that come from one source line are joined (the output ends every statement
 * with a semicolon), and lines never move up. `magicLines` holds the 0-based
 * source lines whose magic comment goes back at their end.
 */
function onSourceLines(code, map, magicLines) {
  const kept = templateBreaks(code)
  const out = []
  let line = 0
  let offset = 0
  const endLine = () => {
    if (magicLines.has(line)) out.push(` //${MAGIC}`)
  }
  code.split('\n').forEach((text, index) => {
    const target = sourceLine(map, index, text)
    if (index > 0 && kept.has(offset - 1)) {
      out.push('\n')
      line++
    } else if (target !== null && target > line) {
      endLine()
      out.push('\n'.repeat(target - line))
      line = target
    } else if (index > 0) {
      out.push(' ')
    }
    out.push(text)
    offset += text.length + 1
  })
  endLine()
  return out.join('')
}

/** The 0-based lines of the source that hold a magic comment, from the gaps between its tokens. */
function magicCommentLines(source, tokens) {
  const lines = new Set()
  let line = 0
  let at = 0
  const countTo = (offset) => {
    for (let i = source.indexOf('\n', at); i !== -1 && i < offset; i = source.indexOf('\n', i + 1)) line++
    at = Math.max(at, offset)
  }
  // Between two tokens there are only spaces and comments.
  for (let i = 0; i <= tokens.length; i++) {
    const start = tokens[i - 1]?.end ?? 0
    const gap = source.slice(start, tokens[i]?.start ?? source.length)
    for (const comment of gap.matchAll(/\/\/([^\n]*)|\/\*[^]*?\*\//g)) {
      if (comment[1]?.trim() !== MAGIC) continue
      countTo(start + comment.index)
      lines.add(line)
    }
  }
  return lines
}

/**
 * Compiles TypeScript that holds a namespace with values. Answers `{ code }`
 * or `{ error: { line, text } }`.
 */
export function compileNamespaces(source, tokens, { jsx }) {
  const { transformSync } = require('esbuild')
  let output
  try {
    output = transformSync(source, {
      loader: jsx ? 'tsx' : 'ts',
      jsx: 'automatic',
      format: 'esm',
      target: 'esnext',
      sourcemap: 'external',
      legalComments: 'none',
    })
  } catch (error) {
    const [first] = error.errors ?? []
    return { error: { line: first?.location?.line ?? null, text: `SyntaxError: ${first?.text ?? error.message}` } }
  }
  const map = new SourceMap(JSON.parse(output.map))
  return { code: onSourceLines(output.code, map, magicCommentLines(source, tokens)) }
}

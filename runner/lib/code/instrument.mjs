// Instruments compiled JavaScript for a run: reports the values of top-level
// expressions and of lines marked with the magic comment, guards loops, and
// rewrites module syntax for a body that runs inside one async function.
// A pure function of the source: every edit is keyed to an original offset
// and stays on its line, so lines in the result are lines of the source.
import { createEdits, joinPieces } from './edits.mjs'
import { MODULE_DECLARATIONS, rewriteModuleExpression, rewriteModuleStatements } from './module-syntax.mjs'
import { eachChild, firstAtLeast, lineIndex, parseCode } from './parse.mjs'
import { RUNTIME } from './runtime-name.mjs'

export { RUNTIME }

const LOOPS = new Set(['WhileStatement', 'DoWhileStatement', 'ForStatement', 'ForInStatement', 'ForOfStatement'])
const BLOCKS = new Set(['Program', 'BlockStatement', 'StaticBlock', 'SwitchCase'])
/** What a magic comment holds: `//?` marks a line whose value is shown. */
export const MAGIC = '?'

const isStatement = (type) => type.endsWith('Statement') || type.endsWith('Declaration')

function boundNames(pattern, names = []) {
  switch (pattern?.type) {
    case 'Identifier':
      names.push(pattern.name)
      break
    case 'ObjectPattern':
      for (const p of pattern.properties) boundNames(p.type === 'RestElement' ? p.argument : p.value, names)
      break
    case 'ArrayPattern':
      for (const e of pattern.elements) boundNames(e, names)
      break
    case 'RestElement':
      boundNames(pattern.argument, names)
      break
    case 'AssignmentPattern':
      boundNames(pattern.left, names)
      break
  }
  return names
}

function declaredNames(node) {
  if (node.type === 'VariableDeclaration') return node.declarations.flatMap((d) => boundNames(d.id))
  return node.id ? [node.id.name] : []
}

function isConsoleCall(expression) {
  const callee = expression.type === 'CallExpression' ? expression.callee : null
  return callee?.type === 'MemberExpression' && callee.object.type === 'Identifier' && callee.object.name === 'console'
}

/**
 * Answers `mayHold(node)`: false only when nothing below `node` can be
 * edited, so that the walk can pass over it. Loops and `import` begin with
 * their keywords, which cannot be escaped, so a part of the code where no such
 * word stands holds none of them; a statement with the magic comment ends on
 * its marked line, which lies within the lines of every node around it.
 */
function editsWithin(text, lineAt, magicLines, options) {
  // A do-while loop holds its `while`.
  const keywords = options.loopProtection ? /\b(?:for|while|import)\b/g : /\bimport\b/g
  const keywordAt = Array.from(text.matchAll(keywords), (match) => match.index)
  const marked = [...magicLines].sort((a, b) => a - b)
  return (node) => {
    const keyword = keywordAt[firstAtLeast(keywordAt, node.start)]
    if (keyword !== undefined && keyword < node.end) return true
    if (marked.length === 0) return false
    const line = marked[firstAtLeast(marked, lineAt(node.start))]
    return line !== undefined && line <= lineAt(node.end)
  }
}

/**
 * @typedef {{ expressionResults?: boolean, magicComments?: boolean, loopProtection?: boolean }} InstrumentOptions
 * @typedef {{ start: number, end: number, pieces: import('./edits.mjs').Piece[] | null, lineShift: number }} InstrumentedStatement
 *   A top-level statement: where it stands in the text, and its instrumented
 *   text as pieces, or null where it stays as it is, with line numbers to be
 *   moved by `lineShift`.
 */

/**
 * `options`: `expressionResults`, `magicComments`, `loopProtection` (booleans).
 * `parsed` is the code's parse when the caller has it already. Answers
 * `{ code, probes, parsed, statements }`, probes being `{ line, kind }` with
 * kind "value", "declared" or "loop", and statements the top-level
 * statements instrumented; or `{ code: source, probes: [], parsed: false }`
 * when the source does not parse, so that the run-time's own parser reports
 * it.
 * @param {string} source
 * @param {InstrumentOptions} options
 * @param {import('./parse.mjs').ParsedCode} [parsed]
 */
export function instrument(source, options, parsed) {
  if (!parsed) {
    try {
      parsed = parseCode(source)
    } catch {
      return { code: source, probes: [], parsed: /** @type {const} */ (false) }
    }
  }
  const { statements, probes } = instrumentStatements(parsed, options)
  return { code: parsed.unwrap(assemble(parsed.text, statements)), probes, parsed, statements }
}

/** `text` with each statement's instrumented text in its place, from `from` to `to`. */
export function assemble(text, statements, from = 0, to = text.length) {
  let code = ''
  let at = from
  for (const statement of statements) {
    if (!statement.pieces) continue
    code += text.slice(at, statement.start) + joinPieces(statement.pieces, statement.lineShift)
    at = statement.end
  }
  return code + text.slice(at, to)
}

/**
 * Instruments each top-level statement of a parse, whose text starts on line
 * `firstLine` of the code. Answers `{ statements, probes }`.
 * @param {import('./parse.mjs').ParsedCode} parsed
 * @param {InstrumentOptions} options
 * @returns {{ statements: InstrumentedStatement[], probes: { line: number, kind: string }[] }}
 */
export function instrumentStatements(parsed, options, firstLine = 1) {
  const { program, text, comments } = parsed
  const lineInText = lineIndex(text)
  const lineAt = (offset) => lineInText(offset) + firstLine - 1
  const magicLines = new Set(
    options.magicComments
      ? comments.filter((c) => c.type === 'SingleLine' && c.value.trim() === MAGIC).map((c) => lineAt(c.start))
      : [],
  )
  const probes = []
  // Each edit is for the top-level statement the walk is in.
  const edits = createEdits()

  function reportValue(expression, line) {
    probes.push({ line, kind: 'value' })
    edits.insert(expression.start, [`${RUNTIME}.value(`, line, ',('])
    edits.insert(expression.end, '))')
  }

  function reportDeclared(statement, line) {
    const names = declaredNames(statement)
    if (names.length === 0) return
    probes.push({ line, kind: 'declared' })
    edits.insert(statement.end, [`;${RUNTIME}.declared(`, line, `,[${names.join(',')}]);`])
  }

  function guardLoop(loop) {
    const line = lineAt(loop.start)
    probes.push({ line, kind: 'loop' })
    const { body } = loop
    if (body.type === 'BlockStatement') {
      edits.insert(body.start + 1, [`${RUNTIME}.loop(`, line, ');'])
    } else {
      edits.insert(body.start, [`{${RUNTIME}.loop(`, line, ');'])
    }
    return () => {
      if (body.type !== 'BlockStatement') edits.insert(body.end, '}')
    }
  }

  function visitStatement(node, parent) {
    const endLine = magicLines.size > 0 ? lineAt(node.end) : null
    const magic = endLine !== null && magicLines.has(endLine)
    if (node.type === 'ExpressionStatement' && !node.directive) {
      const topLevel = parent.type === 'Program' && options.expressionResults && !isConsoleCall(node.expression)
      if (magic) reportValue(node.expression, endLine)
      else if (topLevel) reportValue(node.expression, lineAt(node.start))
    }
    if (magic && node.type === 'ReturnStatement' && node.argument) reportValue(node.argument, endLine)
    return magic && BLOCKS.has(parent.type) && /Declaration$/.test(node.type) && node.type !== 'ImportDeclaration'
  }

  const mayHoldEdits = editsWithin(text, lineAt, magicLines, options)

  function visit(node, parent) {
    if (parent?.type === 'Program' && MODULE_DECLARATIONS.has(node.type)) {
      // An exported declaration is still a declaration of the run.
      if (node.declaration) visit(node.declaration, /Declaration$/.test(node.declaration.type) ? parent : node)
      return
    }
    // Every top-level statement may show its value; below it, the walk goes
    // on only where an edit may be.
    const walkOn = !parent || mayHoldEdits(node)
    if (rewriteModuleExpression(node, edits, RUNTIME)) {
      if (walkOn) eachChild(node, (child) => visit(child, node))
      return
    }
    const declaredAfter = parent && isStatement(node.type) && visitStatement(node, parent)
    const closeLoop = options.loopProtection && LOOPS.has(node.type) ? guardLoop(node) : null
    if (walkOn) eachChild(node, (child) => visit(child, node))
    closeLoop?.()
    if (declaredAfter) reportDeclared(node, lineAt(node.end))
  }

  // Before the walk: what moves to a statement's start goes before its own edits.
  const { body } = program
  rewriteModuleStatements(program, text, edits, RUNTIME, lineAt)
  for (let index = 0; index < body.length; index++) {
    edits.setOwner(index)
    visit(body[index], program)
  }
  const pieces = edits.applyEach(text, (index) => [body[index].start, body[index].end])
  const statements = body.map((statement, index) => ({
    start: statement.start,
    end: statement.end,
    pieces: pieces.get(index) ?? null,
    lineShift: 0,
  }))
  return { statements, probes }
}

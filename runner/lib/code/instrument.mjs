// Instruments compiled JavaScript for a run: reports the values of top-level
// expressions and of lines marked with the magic comment, guards loops, and
// rewrites module syntax for a body that runs inside one async function.
// A pure function of the source: every edit is keyed to an original offset
// and stays on its line, so lines in the result are lines of the source.
import { parseModule, parseScript } from 'meriyah'
import { createEdits } from './edits.mjs'
import { rewriteModuleExpression, rewriteModuleStatement } from './module-syntax.mjs'
import { RUNTIME } from './runtime-name.mjs'

export { RUNTIME }

const LOOPS = new Set(['WhileStatement', 'DoWhileStatement', 'ForStatement', 'ForInStatement', 'ForOfStatement'])
const BLOCKS = new Set(['Program', 'BlockStatement', 'StaticBlock', 'SwitchCase'])
const NOT_CHILDREN = new Set(['type', 'start', 'end'])
const MAGIC = '?'
// The code runs as the body of an async function (see the run process), so a
// body that is not a module is parsed as exactly that, in sloppy mode.
const BODY_START = '(async function () {'
const BODY_END = '\n})'

/** Answers `line(offset)`: the 1-based line of a UTF-16 offset, by a binary search of the line starts. */
function lineIndex(source) {
  const starts = [0]
  for (let at = source.indexOf('\n'); at !== -1; at = source.indexOf('\n', at + 1)) starts.push(at + 1)
  return (offset) => {
    let low = 0
    let high = starts.length - 1
    while (low < high) {
      const middle = (low + high + 1) >> 1
      if (starts[middle] <= offset) low = middle
      else high = middle - 1
    }
    return low + 1
  }
}

/**
 * Parses the code as a module, else as the body of a sloppy-mode async
 * function (`with`, legacy octals, a top-level `return`). Answers `{ program,
 * text, unwrap }`: node offsets are offsets in `text`, and `unwrap` takes the
 * code back out of `text` once it has been edited. The parser keeps no list
 * of names per scope, so its time grows linearly with the code.
 */
function parse(source, onComment) {
  // A leading "#!" line is a comment to the run-time too; the swap keeps
  // offsets, and is undone in the result.
  const hashBang = source.startsWith('#!')
  const code = hashBang ? `//${source.slice(2)}` : source
  const restore = (edited) => (hashBang ? `#!${edited.slice(2)}` : edited)
  const options = { ranges: true, onComment }
  try {
    return { program: parseModule(code, options), text: code, unwrap: restore }
  } catch {
    const text = BODY_START + code + BODY_END
    const [wrapper] = parseScript(text, { ...options, webcompat: true }).body
    const fn = /** @type {import('meriyah').ESTree.FunctionExpression} */ (
      /** @type {import('meriyah').ESTree.ExpressionStatement} */ (wrapper).expression
    )
    const program = {
      type: 'Program',
      body: fn.body.body,
      start: BODY_START.length,
      end: BODY_START.length + code.length,
    }
    return {
      program,
      text,
      unwrap: (edited) => restore(edited.slice(BODY_START.length, edited.length - BODY_END.length)),
    }
  }
}

/** Calls `visit(child)` for each child node of `node`, in source order. */
function eachChild(node, visit) {
  for (const key in node) {
    if (NOT_CHILDREN.has(key)) continue
    const value = node[key]
    if (Array.isArray(value)) {
      for (const item of value) if (item && typeof item.type === 'string') visit(item)
    } else if (value && typeof value.type === 'string') {
      visit(value)
    }
  }
}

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
 * `options`: `expressionResults`, `magicComments`, `loopProtection` (booleans).
 * Answers `{ code, probes }`, probes being `{ line, kind }` with kind "value",
 * "declared" or "loop"; or `{ code: source, probes: [], parsed: false }` when
 * the source does not parse, so that the run-time's own parser reports it.
 */
export function instrument(source, options) {
  const magicOffsets = []
  const onComment = (type, text, start) => {
    if (type === 'SingleLine' && text.trim() === MAGIC) magicOffsets.push(start)
  }
  let parsed
  try {
    parsed = parse(source, options.magicComments ? onComment : undefined)
  } catch {
    return { code: source, probes: [], parsed: false }
  }
  const { program, text } = parsed
  const lineAt = lineIndex(text)
  const magicLines = new Set(magicOffsets.map(lineAt))
  const edits = createEdits()
  const probes = []

  function reportValue(expression, line) {
    probes.push({ line, kind: 'value' })
    edits.insert(expression.start, `${RUNTIME}.value(${line},(`)
    edits.insert(expression.end, '))')
  }

  function reportDeclared(statement, line) {
    const names = declaredNames(statement)
    if (names.length === 0) return
    probes.push({ line, kind: 'declared' })
    edits.insert(statement.end, `;${RUNTIME}.declared(${line},[${names.join(',')}]);`)
  }

  function guardLoop(loop) {
    const line = lineAt(loop.start)
    probes.push({ line, kind: 'loop' })
    const { body } = loop
    if (body.type === 'BlockStatement') {
      edits.insert(body.start + 1, `${RUNTIME}.loop(${line});`)
    } else {
      edits.insert(body.start, `{${RUNTIME}.loop(${line});`)
    }
    return () => {
      if (body.type !== 'BlockStatement') edits.insert(body.end, '}')
    }
  }

  function visitStatement(node, parent) {
    const endLine = lineAt(node.end)
    const magic = magicLines.has(endLine)
    if (node.type === 'ExpressionStatement' && !node.directive) {
      const topLevel = parent.type === 'Program' && options.expressionResults && !isConsoleCall(node.expression)
      if (magic) reportValue(node.expression, endLine)
      else if (topLevel) reportValue(node.expression, lineAt(node.start))
    }
    if (magic && node.type === 'ReturnStatement' && node.argument) reportValue(node.argument, endLine)
    return magic && BLOCKS.has(parent.type) && /Declaration$/.test(node.type) && node.type !== 'ImportDeclaration'
  }

  function visit(node, parent) {
    if (parent?.type === 'Program' && rewriteModuleStatement(node, text, edits, RUNTIME)) {
      // An exported declaration is still a declaration of the run.
      if (node.declaration) visit(node.declaration, /Declaration$/.test(node.declaration.type) ? parent : node)
      return
    }
    const visitChild = (child) => visit(child, node)
    if (rewriteModuleExpression(node, edits, RUNTIME)) {
      eachChild(node, visitChild)
      return
    }
    const declaredAfter = parent && isStatement(node.type) && visitStatement(node, parent)
    const closeLoop = options.loopProtection && LOOPS.has(node.type) ? guardLoop(node) : null
    eachChild(node, visitChild)
    closeLoop?.()
    if (declaredAfter) reportDeclared(node, lineAt(node.end))
  }

  visit(program, null)
  return { code: parsed.unwrap(edits.apply(text)), probes }
}

// Module syntax for code that runs as the body of one async function: import
// declarations become awaited calls of the run-time's `import`, exports are
// dropped (nothing imports a run), `import()` and `import.meta` go to the
// run-time. Every replacement keeps the line breaks it replaces.
import { lineBreaksOf } from './edits.mjs'

// A third argument, which `import()` itself never takes, names the line of a
// declaration, so that its failure is shown there wherever the call stands.
function importCall(runtime, source, node, line) {
  const text = source.slice(node.source.start, node.source.end)
  const attributes = node.attributes?.length
    ? `{ with: ${source.slice(node.source.end, node.end).match(/\{[\s\S]*\}/)[0]} }`
    : 'undefined'
  return `await ${runtime}.import(${text}, ${attributes}, ${line})`
}

function nameText(source, node) {
  return source.slice(node.start, node.end)
}

function importDeclaration(node, source, call) {
  const namespace = node.specifiers.find((s) => s.type === 'ImportNamespaceSpecifier')
  const fields = node.specifiers.flatMap((s) => {
    if (s.type === 'ImportDefaultSpecifier') return [`default: ${s.local.name}`]
    if (s.type === 'ImportSpecifier') return [`${nameText(source, s.imported)}: ${s.local.name}`]
    return []
  })
  if (namespace) {
    const rest = fields.length ? ` const { ${fields.join(', ')} } = ${namespace.local.name};` : ''
    return `const ${namespace.local.name} = ${call};${rest}`
  }
  return fields.length ? `const { ${fields.join(', ')} } = ${call};` : `${call};`
}

/** Whether a top-level statement loads a module: an import, or an export from another module. */
function loadsModule(node) {
  return node.type === 'ImportDeclaration' || node.type === 'ExportAllDeclaration' || Boolean(node.source)
}

/** What a statement that loads a module becomes: its call, with the bindings it makes. */
function loading(node, source, runtime, line) {
  const call = importCall(runtime, source, node, line)
  return node.type === 'ImportDeclaration' ? importDeclaration(node, source, call) : `${call};`
}

/** The edits for an export that loads nothing: the declaration or value stays, the export goes. */
function exportEdits(node, source, edits) {
  if (node.type === 'ExportNamedDeclaration') {
    if (node.declaration) {
      edits.replace(node.start, node.declaration.start, lineBreaksOf(source.slice(node.start, node.declaration.start)))
    } else {
      edits.replace(node.start, node.end, ';' + lineBreaksOf(source.slice(node.start, node.end)))
    }
    return
  }
  const { declaration } = node
  const prefix = source.slice(node.start, declaration.start)
  if ((declaration.type === 'FunctionDeclaration' || declaration.type === 'ClassDeclaration') && declaration.id) {
    edits.replace(node.start, declaration.start, lineBreaksOf(prefix))
  } else {
    edits.replace(node.start, declaration.start, ';(' + lineBreaksOf(prefix))
    edits.insert(declaration.end, ')')
  }
}

export const MODULE_DECLARATIONS = new Set([
  'ImportDeclaration',
  'ExportNamedDeclaration',
  'ExportDefaultDeclaration',
  'ExportAllDeclaration',
])

/**
 * Adds the edits for the program's top-level module syntax, each for its
 * top-level statement, as the statement's index. A module's
 * imports run before any of its code, so the statements that load modules
 * after the first statement of code move to its start, in their order;
 * those before it stay where they are. `lineAt(offset)` gives a line.
 */
export function rewriteModuleStatements(program, source, edits, runtime, lineAt) {
  const firstCodeIndex = program.body.findIndex(
    (node) => !node.directive && !(MODULE_DECLARATIONS.has(node.type) && loadsModule(node)),
  )
  const firstCode = program.body[firstCodeIndex]
  const hoisted = []
  for (const [index, node] of program.body.entries()) {
    if (!MODULE_DECLARATIONS.has(node.type)) continue
    edits.setOwner(index)
    if (!loadsModule(node)) {
      exportEdits(node, source, edits)
      continue
    }
    const whole = source.slice(node.start, node.end)
    const replacement = loading(node, source, runtime, lineAt(node.start))
    if (firstCode && node.start > firstCode.start) {
      hoisted.push(replacement)
      edits.replace(node.start, node.end, lineBreaksOf(whole))
    } else {
      edits.replace(node.start, node.end, replacement + lineBreaksOf(whole))
    }
  }
  if (hoisted.length === 0) return
  edits.setOwner(firstCodeIndex)
  edits.insert(firstCode.start, hoisted.join(' ') + ' ')
}

/** Adds the edit for `import(...)` or `import.meta`; answers whether it was one. */
export function rewriteModuleExpression(node, edits, runtime) {
  if (node.type === 'ImportExpression') {
    edits.replace(node.start, node.start + 'import'.length, `${runtime}.import`)
    return true
  }
  if (node.type === 'MetaProperty' && node.meta.name === 'import') {
    edits.replace(node.start, node.end, `${runtime}.meta`)
    return true
  }
  return false
}

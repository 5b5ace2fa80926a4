// Module syntax for code that runs as the body of one async function: import
// declarations become awaited calls of the run-time's `import`, exports are
// dropped (nothing imports a run), `import()` and `import.meta` go to the
// run-time. Every replacement keeps the line breaks it replaces.
import { lineBreaksOf } from './edits.mjs'

function importCall(runtime, source, node) {
  const text = source.slice(node.source.start, node.source.end)
  const attributes = node.attributes?.length
    ? `, { with: ${source.slice(node.source.end, node.end).match(/\{[\s\S]*\}/)[0]} }`
    : ''
  return `await ${runtime}.import(${text}${attributes})`
}

function nameText(source, node) {
  return source.slice(node.start, node.end)
}

function importDeclaration(node, source, runtime) {
  const call = importCall(runtime, source, node)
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

/**
 * Adds the edits for one top-level statement when it is module syntax;
 * answers whether it was.
 */
export function rewriteModuleStatement(node, source, edits, runtime) {
  const whole = source.slice(node.start, node.end)
  switch (node.type) {
    case 'ImportDeclaration':
      edits.replace(node.start, node.end, importDeclaration(node, source, runtime) + lineBreaksOf(whole))
      return true
    case 'ExportAllDeclaration':
      edits.replace(node.start, node.end, `${importCall(runtime, source, node)};${lineBreaksOf(whole)}`)
      return true
    case 'ExportNamedDeclaration':
      if (node.declaration) {
        edits.replace(
          node.start,
          node.declaration.start,
          lineBreaksOf(source.slice(node.start, node.declaration.start)),
        )
      } else {
        const effect = node.source ? `${importCall(runtime, source, node)};` : ';'
        edits.replace(node.start, node.end, effect + lineBreaksOf(whole))
      }
      return true
    case 'ExportDefaultDeclaration': {
      const { declaration } = node
      const prefix = source.slice(node.start, declaration.start)
      if ((declaration.type === 'FunctionDeclaration' || declaration.type === 'ClassDeclaration') && declaration.id) {
        edits.replace(node.start, declaration.start, lineBreaksOf(prefix))
      } else {
        edits.replace(node.start, declaration.start, ';(' + lineBreaksOf(prefix))
        edits.insert(declaration.end, ')')
      }
      return true
    }
    default:
      return false
  }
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

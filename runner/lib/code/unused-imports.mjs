// The transformer drops every import that no value uses: those used only as
// types, as TypeScript does, but also those the code does not use at all,
// whose modules then never run, nor are reported missing. Those lose their
// bindings here and stay as imports of their modules, as JavaScript runs
// them; imports used only as types are still dropped.
import { sucrase } from './sucrase.mjs'

/** Names that the code uses, as values or as types, other than where imports bind them. */
function usedNames(source, tokens, { tt, roles }) {
  const valueRoles = [roles.Access, roles.ObjectShorthand, roles.ExportAccess]
  const used = new Set()
  for (let i = 0; i < tokens.length; i++) {
    const token = tokens[i]
    if (token.type !== tt.name && token.type !== tt.jsxName) continue
    const previous = tokens[i - 1]
    // A member's name (`a.b`, also `A.B` in a type) is not the name of a binding.
    if (previous?.type === tt.dot || previous?.type === tt.questionDot) continue
    if (token.isType || valueRoles.includes(token.identifierRole)) used.add(source.slice(token.start, token.end))
  }
  return used
}

/**
 * The import declaration starting at `index` when its bindings could all be
 * dropped while its module should still run: `{ bindings, from }`, `from`
 * being the index of its module's string; else null. `import type`, type
 * specifiers, `import x = ...` and imports without bindings are left to the
 * transformer.
 */
function importWithBindings(tokens, index, { tt, keywords, roles }) {
  const next = tokens[index + 1]
  if (!next || next.type === tt.parenL || next.type === tt.dot || next.type === tt.string) return null
  if (tokens[index + 2]?.type === tt.eq) return null
  const bindings = []
  for (let i = index + 1; i < tokens.length; i++) {
    const token = tokens[i]
    if (token.type === tt.string) return bindings.length > 0 ? { bindings, from: i } : null
    if (token.type === tt.name && token.contextualKeyword === keywords._type) {
      const following = tokens[i + 1]?.type
      if (following !== tt.comma && following !== tt.braceR && !tokens[i + 1]?.contextualKeyword) return null
    }
    if (token.identifierRole === roles.ImportDeclaration) bindings.push(token)
  }
  return null
}

/** `text` with every character but line breaks made a space, so offsets and lines stay. */
function blank(text) {
  return text.replace(/[^\n\r\u2028\u2029]/g, ' ')
}

/**
 * The source with the bindings of unused imports taken out: `import { a }
 * from './a'` becomes an import of './a' alone when nothing uses `a`.
 * `tokens` are the transformer's tokens of the source.
 */
export function keepUnusedImports(source, tokens) {
  const tools = sucrase()
  let used = null
  let result = ''
  let copied = 0
  for (let i = 0; i < tokens.length; i++) {
    if (tokens[i].type !== tools.tt._import) continue
    const declaration = importWithBindings(tokens, i, tools)
    if (!declaration) continue
    used ??= usedNames(source, tokens, tools)
    const names = declaration.bindings.map((token) => source.slice(token.start, token.end))
    if (names.some((name) => used.has(name))) continue
    const start = tokens[i].end
    const end = tokens[declaration.from].start
    result += source.slice(copied, start) + blank(source.slice(start, end))
    copied = end
    i = declaration.from
  }
  return copied === 0 ? source : result + source.slice(copied)
}

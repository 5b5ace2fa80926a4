#!/usr/bin/env node
// Fails when modules of the page, the engine or the shared protocol import each
// other in a circle. Every static import counts, type-only ones too: a circle
// of types is still two modules that cannot be read or changed one at a time.
// Usage: node tools/import-cycles.mjs [folder ...]
import { existsSync, readdirSync, readFileSync, statSync } from 'node:fs'
import { dirname, join, relative, resolve } from 'node:path'

const sourcePattern = /\.(ts|mts|js|mjs|svelte)$/
const skipped = new Set(['node_modules', 'dist', 'fixtures', 'generated'])
const importPattern = /^\s*(?:import|export)\s(?:[^'";]*?\sfrom\s*)?['"]([^'"]+)['"]/gm

function sourceFiles(folder) {
  return readdirSync(folder, { withFileTypes: true }).flatMap((entry) => {
    const path = join(folder, entry.name)
    if (entry.isDirectory()) return skipped.has(entry.name) ? [] : sourceFiles(path)
    return sourcePattern.test(entry.name) ? [path] : []
  })
}

/** The file a relative specifier names, as the bundler and Node find it; null for a package. */
function resolveImport(from, specifier) {
  if (!specifier.startsWith('.')) return null
  const base = resolve(dirname(from), specifier)
  const candidates = [base, `${base}.ts`, `${base}.js`, join(base, 'index.ts')]
  return candidates.find((path) => existsSync(path) && statSync(path).isFile()) ?? null
}

function importGraph(files) {
  const graph = new Map()
  for (const file of files) {
    const source = readFileSync(file, 'utf8')
    const targets = [...source.matchAll(importPattern)].map(([, specifier]) => resolveImport(file, specifier))
    graph.set(file, [...new Set(targets.filter((target) => target !== null))])
  }
  return graph
}

/** The strongly connected groups of more than one module (Tarjan); a component drawing itself is no circle. */
function cycles(graph) {
  const index = new Map()
  const low = new Map()
  const stack = []
  const onStack = new Set()
  const found = []
  let next = 0
  function visit(node) {
    index.set(node, next)
    low.set(node, next++)
    stack.push(node)
    onStack.add(node)
    for (const target of graph.get(node) ?? []) {
      if (!index.has(target)) {
        visit(target)
        low.set(node, Math.min(low.get(node), low.get(target)))
      } else if (onStack.has(target)) {
        low.set(node, Math.min(low.get(node), index.get(target)))
      }
    }
    if (low.get(node) !== index.get(node)) return
    const group = []
    let member
    do {
      member = stack.pop()
      onStack.delete(member)
      group.push(member)
    } while (member !== node)
    if (group.length > 1) found.push(group)
  }
  for (const node of graph.keys()) if (!index.has(node)) visit(node)
  return found
}

const root = resolve(dirname(new URL(import.meta.url).pathname), '..')
const folders = process.argv.length > 2 ? process.argv.slice(2) : ['page', 'runner', 'protocol']
const files = folders.flatMap((folder) => sourceFiles(resolve(root, folder)))
const found = cycles(importGraph(files))
for (const group of found) {
  console.error(
    `import cycle: ${group
      .map((file) => relative(root, file))
      .sort()
      .join(', ')}`,
  )
}
if (found.length > 0) process.exit(1)
console.log(`no import cycles among ${files.length} modules`)

#!/usr/bin/env node
// Fails when modules of the page, the engine or the shared protocol import each
// other in a circle, or when a page folder imports from a folder above it or
// beside it. Every static import counts, type-only ones too: a circle of types
// is still two modules that cannot be read or changed one at a time.
// Usage: node tools/import-cycles.mjs [folder ...]
import { existsSync, readdirSync, readFileSync, statSync } from 'node:fs'
import { dirname, join, relative, resolve, sep } from 'node:path'
import { fileURLToPath } from 'node:url'

/**
 * The page's folders in layers, highest first (paths from the repository's
 * root). A module may import from its own folder and from the folders of lower
 * layers, never from a higher layer or from a neighbour in its own.
 */
export const pageLayers = [
  ['page/frame'],
  ['page/results', 'page/editor'],
  ['page/workspace'],
  ['page/shell'],
  ['protocol'],
]

/** The page's test helpers: any test may import them, and they may import anything. */
export const testHelpers = 'page/test'

const sourcePattern = /\.(ts|mts|js|mjs|svelte)$/
const skipped = new Set(['node_modules', 'dist', 'fixtures', 'generated'])
const importPattern = /^\s*(?:import|export)\s(?:[^'";]*?\sfrom\s*)?['"]([^'"]+)['"]/gm
/** A module loaded later, by `import()` or by a bundler's glob: no circle, but a folder rule all the same. */
const laterImportPattern = /\bimport(?:\.meta\.glob(?:<[^>]*>)?)?\(\s*['"]([^'"]+)['"]/g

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

export function importGraph(files, pattern = importPattern) {
  const graph = new Map()
  for (const file of files) {
    const source = readFileSync(file, 'utf8')
    const targets = [...source.matchAll(pattern)].map(([, specifier]) => resolveImport(file, specifier))
    graph.set(file, [...new Set(targets.filter((target) => target !== null))])
  }
  return graph
}

/** The strongly connected groups of more than one module (Tarjan); a component drawing itself is no circle. */
export function cycles(graph) {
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

function isUnder(path, folder) {
  return path === folder || path.startsWith(folder + '/')
}

/** The folder of `layers` that holds `path` (relative, with "/"), and its layer's index; null outside them all. */
function placeOf(path, layers) {
  for (const [index, folders] of layers.entries()) {
    const folder = folders.find((candidate) => isUnder(path, candidate))
    if (folder) return { folder, index }
  }
  return null
}

function mayImport(from, to, layers) {
  if (isUnder(from, testHelpers)) return true
  if (isUnder(to, testHelpers)) return /\.test\.[^/]*$/.test(from)
  const source = placeOf(from, layers)
  const target = placeOf(to, layers)
  if (!source || !target || source.folder === target.folder) return true
  return target.index > source.index
}

/** Every import that breaks the folder rules, as [importer, imported], both relative to `root`. */
export function folderBreaks(graph, root, layers = pageLayers) {
  const relativeTo = (file) => relative(root, file).split(sep).join('/')
  return [...graph].flatMap(([file, targets]) =>
    targets
      .map((target) => [relativeTo(file), relativeTo(target)])
      .filter(([from, to]) => !mayImport(from, to, layers)),
  )
}

function main() {
  const root = resolve(dirname(fileURLToPath(import.meta.url)), '..')
  const folders = process.argv.length > 2 ? process.argv.slice(2) : ['page', 'runner', 'protocol']
  const files = folders.flatMap((folder) => sourceFiles(resolve(root, folder)))
  const graph = importGraph(files)
  const found = cycles(graph)
  for (const group of found) {
    console.error(
      `import cycle: ${group
        .map((file) => relative(root, file))
        .sort()
        .join(', ')}`,
    )
  }
  const breaks = [...folderBreaks(graph, root), ...folderBreaks(importGraph(files, laterImportPattern), root)]
  for (const [from, to] of breaks) console.error(`folder rule broken: ${from} imports ${to}`)
  if (found.length > 0 || breaks.length > 0) process.exit(1)
  console.log(`no import cycles and no broken folder rules among ${files.length} modules`)
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) main()

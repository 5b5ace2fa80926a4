import { existsSync, readFileSync } from 'node:fs'
import { dirname, join, relative, resolve } from 'node:path'
import { fileURLToPath } from 'node:url'
import { describe, expect, it } from 'vitest'

// Modules name their imports without the ".ts" that the bundler adds.
function withExtension(path: string): string {
  return existsSync(path) ? path : `${path}.ts`
}

// Follows the static imports from the entry module: editor code must only
// come in through dynamic imports, after its texts are set.
function staticImportsOf(file: string, seen = new Set<string>()): Set<string> {
  if (seen.has(file)) return seen
  seen.add(file)
  const source = readFileSync(file, 'utf8')
  for (const [, specifier] of source.matchAll(/^\s*(?:import|export)\s[^'"]*?from\s*['"]([^'"]+)['"]/gm)) {
    if (specifier.startsWith('.')) staticImportsOf(withExtension(resolve(dirname(file), specifier)), seen)
    else seen.add(specifier)
  }
  for (const [, specifier] of source.matchAll(/^\s*import\s*['"]([^'"]+)['"]/gm)) seen.add(specifier)
  return seen
}

describe('entry module', () => {
  it('imports no editor code statically', () => {
    const entry = fileURLToPath(new URL('./main.ts', import.meta.url))
    const pageRoot = fileURLToPath(new URL('..', import.meta.url))
    // Relative to the page, so the checkout's own folder names cannot match.
    const reached = [...staticImportsOf(entry)].map((path) => relative(pageRoot, path))
    expect(reached).toContain(join('shell', 'engine.ts'))
    expect(reached.filter((path) => /monaco|^editor[/\\]/.test(path))).toEqual([])
  })
})

import { existsSync, readFileSync } from 'node:fs'
import { dirname, join, relative, resolve } from 'node:path'
import { fileURLToPath } from 'node:url'
import { describe, expect, it } from 'vitest'
import type { Component } from 'svelte'
import { start } from './startup.ts'

const Root = (() => {}) as unknown as Component

describe('page start', () => {
  it('loads the editor texts for the start language before the root, then mounts it', async () => {
    const steps: string[] = []
    await start('ja', {
      loadEditorTexts: async (language) => void steps.push(`texts ${language}`),
      loadRoot: async () => (steps.push('root'), Root),
      mountRoot: (root) => void steps.push(root === Root ? 'mounted' : 'wrong root'),
    })
    expect(steps).toEqual(['texts ja', 'root', 'mounted'])
  })

  it('still mounts when the editor texts fail to load', async () => {
    let mounted = false
    await start('pt', {
      loadEditorTexts: () => Promise.reject(new Error('chunk missing')),
      loadRoot: async () => Root,
      mountRoot: () => (mounted = true),
    })
    expect(mounted).toBe(true)
  })
})

// Some modules name their imports without the ".ts" the bundler adds.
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

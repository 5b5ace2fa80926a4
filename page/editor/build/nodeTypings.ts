/// <reference types="node" />
import { readdirSync, readFileSync } from 'node:fs'
import { createRequire } from 'node:module'
import { dirname, join, relative } from 'node:path'

export interface TypeFile {
  filePath: string
  content: string
}

function* declarationFiles(dir: string, skip: (name: string) => boolean): Generator<string> {
  for (const entry of readdirSync(dir, { withFileTypes: true })) {
    if (skip(entry.name)) continue
    const path = join(dir, entry.name)
    if (entry.isDirectory()) yield* declarationFiles(path, skip)
    else if (entry.name.endsWith('.d.ts')) yield path
  }
}

function typeFiles(root: string, under: string, skip: (name: string) => boolean): TypeFile[] {
  return [...declarationFiles(root, skip)].sort().map((path) => ({
    filePath: `file:///node_modules/${under}/${relative(root, path)}`,
    content: readFileSync(path, 'utf8'),
  }))
}

/**
 * Every declaration file of the Node.js typings and of the undici-types they
 * depend on, under the paths the language service resolves. The "ts5.x"
 * folders are redirects for older compilers: with the service's compiler they
 * would declare everything twice.
 */
export function nodeTypings(pageRoot: string): TypeFile[] {
  const require = createRequire(join(pageRoot, 'package.json'))
  const nodeRoot = dirname(require.resolve('@types/node/package.json'))
  const undiciRoot = dirname(createRequire(join(nodeRoot, 'package.json')).resolve('undici-types/package.json'))
  return [
    ...typeFiles(nodeRoot, '@types/node', (name) => name === 'node_modules' || /^ts\d/.test(name)),
    ...typeFiles(undiciRoot, 'undici-types', (name) => name === 'node_modules'),
  ]
}

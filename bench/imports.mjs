// Times the page's import scanner on a large program and on the input that
// makes a backtracking pattern quadratic (one long run of spaces after
// "import"), beside one plain search through the same text. Both should stay
// well under 100 ms.
import { readFileSync, writeFileSync, mkdtempSync, rmSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { createRequire } from 'node:module'
import { pathToFileURL } from 'node:url'
import { report } from './lib/report.mjs'

const pageDir = new URL('../page/', import.meta.url)
const ts = createRequire(new URL('package.json', pageDir))('typescript')

async function loadScanner() {
  const source = readFileSync(new URL('workspace/imports.ts', pageDir), 'utf8')
  const { outputText } = ts.transpileModule(source, {
    compilerOptions: { module: ts.ModuleKind.ESNext, target: ts.ScriptTarget.ES2022 },
  })
  const dir = mkdtempSync(join(tmpdir(), 'tessik-bench-'))
  try {
    const file = join(dir, 'imports.mjs')
    writeFileSync(file, outputText)
    return (await import(pathToFileURL(file).href)).importScanner
  } finally {
    rmSync(dir, { recursive: true, force: true })
  }
}

function programOfSize(bytes) {
  const lines = [
    "import { readFile } from 'node:fs/promises'",
    "import React, { useState } from 'react'",
    "const _ = require('lodash/fp')",
    'export function add(a: number, b: number) { return a + b } // from the docs',
    "const module = await import('./local.js')",
    "console.log(`import ${'x'} from here`, add(1, 2))",
  ]
  let text = ''
  for (let i = 0; text.length < bytes; i++) text += lines[i % lines.length] + '\n'
  return text.slice(0, bytes)
}

function timeOf(scan, code) {
  scan(code) // warm-up
  const runs = 5
  const start = process.hrtime.bigint()
  for (let i = 0; i < runs; i++) scan(code)
  return Number(process.hrtime.bigint() - start) / 1e6 / runs
}

const scan = await loadScanner()
const cases = [
  ['1 MB of code', programOfSize(1 << 20)],
  ['1,000,000 spaces after "import"', 'import' + ' '.repeat(1_000_000)],
  ['1,000,000 spaces after "import("', 'import(' + ' '.repeat(1_000_000)],
]
for (const [name, code] of cases) {
  const ms = timeOf(scan, code)
  report({
    measure: `import scanner, ${name}`,
    anchor: 'one search for a character through the same text',
    anchorValue: timeOf((text) => text.indexOf('\0'), code),
    value: ms,
    unit: 'ms',
    target: '< 100 ms',
    met: ms < 100,
  })
}

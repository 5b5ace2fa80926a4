import { describe, expect, it } from 'vitest'
import { importScanner } from '../workspace/imports'
import { wantedPackages } from './wantedPackages'

const installed: Record<string, string> = {
  react: '19.0.0',
  lodash: '4.17.21',
  '@scope/pkg': '1.2.3',
  zod: '3.0.0',
  Zed: '1.0.0',
}
const version = (name: string) => installed[name] ?? null

describe('wantedPackages', () => {
  it.each([
    [
      'installed imports, sorted by code units',
      `import z from 'zod'\nimport { a } from "lodash/fp"\nrequire('@scope/pkg/sub')\nimport 'Zed'`,
      true,
      ['@scope/pkg@1.2.3', 'Zed@1.0.0', 'lodash@4.17.21', 'zod@3.0.0'],
    ],
    ['names not installed left out', `import x from 'missing'\nimport fs from 'node:fs'`, true, []],
    ['react for JSX with jsx on', 'const a = <div />', true, ['react@19.0.0']],
    ['react for a fragment', 'const a = <>x</>', true, ['react@19.0.0']],
    ['no react with jsx off', 'const a = <div />', false, []],
    ['no react for a comparison', 'if (a < b) {}', true, []],
    ['react once when also imported', `import React from 'react'\nconst a = <b/>`, true, ['react@19.0.0']],
  ])('%s', (_case, code, jsx, keys) => {
    expect(wantedPackages(code, jsx, importScanner, version)).toEqual(keys)
  })
})

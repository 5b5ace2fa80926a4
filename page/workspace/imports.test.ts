import { describe, expect, it } from 'vitest'
import { importScanner } from './imports'

describe('importScanner', () => {
  it.each<[string, string, string[]]>([
    ['import from', "import React from 'react'", ['react']],
    ['require of a subpath', 'const fp = require("lodash/fp")', ['lodash']],
    ['scoped subpath', 'import x from "@scope/pkg/sub"', ['@scope/pkg']],
    ['node: prefix cut at the colon', "import fs from 'node:fs'", ['node']],
    ['relative and absolute paths', "import a from './local'; import b from '/abs/path'", []],
    ['side-effect import', "import 'polyfill'", ['polyfill']],
    ['dynamic import with spaces', 'await import (  `chalk`)', ['chalk']],
    ['require with spaces and line break', "require (\n  'dotenv')", ['dotenv']],
    ['export from', "export { a } from 'x'", ['x']],
    ['no white space after from', "import{a}from'y'", ['y']],
    ['word inside another word', "reimport 'a'; myrequire('b'); _from 'c'; $from 'd'", ['d']],
    ['require without parenthesis', "require 'e'", []],
    ['bare scope without slash', "import s from '@scope'", ['@scope']],
    ['inside comments and strings', "// import 'commented'\nconst s = \"from 'quoted'\"", ['commented', 'quoted']],
    [
      'each name once in order of first use',
      "import b from 'b'; import a from 'a'; const c = require('b/x'); import('a')",
      ['b', 'a'],
    ],
  ])('%s', (_, code, names) => {
    expect(importScanner(code)).toEqual(names)
  })
})

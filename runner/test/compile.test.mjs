import { test } from 'node:test'
import assert from 'node:assert/strict'
import { createRequire } from 'node:module'
import { parseModule } from 'meriyah'
import { compile } from '../lib/code/compile.mjs'

const require = createRequire(import.meta.url)
const { transform } = require('sucrase')
const BOTH = { typescript: true, jsx: true }

/** What the transformer makes of the code: what every compile must answer. */
function transformed(source) {
  return transform(source, {
    transforms: ['typescript', 'jsx'],
    jsxRuntime: 'automatic',
    production: true,
    disableESTransforms: true,
  }).code
}

test('code is compiled as the transformer compiles it, also where plain JavaScript skips it', () => {
  const cases = [
    // Plain JavaScript, left as it is without the transformer.
    ['declarations', 'const a = 1\nlet b = a * 2\nb', true],
    ['class fields and modifiers as names', 'class A { x; y = 1; static z; #p; public = 1; declare\n q = 2 }', true],
    ['words that start TypeScript declarations', 'var type = 1, declare = 2\ntype\nFoo = 2\ndeclare\nclass B {}', true],
    ['comparisons and arrows', 'const f = (a, b) => a < b\nf(1, 2) >= 0', true],
    // Code that the transformer reads differently, so it still runs.
    ['a call with a type argument', 'const id = (x) => x\nid < number > (1)', false],
    ['type arguments among call arguments', 'f(a < b, c > (d))', false],
    ['nested type arguments', 'f < A < B >> (c)', false],
    ['a tagged template with a type argument', 'tag < T > `x`', false],
    [
      'an import used only as a type',
      "import { Stats } from 'node:fs'\nimport { join } from 'node:path'\nlet s: Stats = join('a')",
      false,
    ],
    ['an export list', 'const a = 1\nexport { a }', false],
    // TypeScript and JSX.
    ['types', 'let x: number = 1\nx', false],
    ['JSX', 'const el = <b>{1}</b>', false],
  ]
  for (const [name, source, plain] of cases) {
    const compiled = compile(source, BOTH)
    assert.equal(compiled.code, transformed(source), name)
    assert.equal(compiled.parsed !== undefined, plain, `${name}: parsed here`)
  }
})

test('plain JavaScript that the transformer cannot read runs as the JavaScript it is', () => {
  // The transformer takes `(c) : d => e` for an arrow with a return type.
  const source = 'const a = b ? (c) : d => e'
  assert.throws(() => transformed(source))
  assert.deepEqual(compile(source, BOTH).code, source)
})

test('without transforms the code is left to the run-time, refusals still apply', () => {
  assert.deepEqual(compile('let x: number = 1', { typescript: false, jsx: false }), { code: 'let x: number = 1' })
  assert.equal(compile('const d = (c) => c\n@d class C {}', BOTH).error?.line, 2)
})

test('imports that nothing uses keep their modules, imports used only as types go', () => {
  const cases = [
    ['an unused default import', "import a from './a'\n1", [['./a']]],
    ['an unused namespace import', "import * as ns from './a'", [['./a']]],
    ['a name used only as a member name', "import { a } from './a'\no.a", [['./a']]],
    ['a name used as a value', "import { a, b } from './a'\nb()", [['./a', 'b']]],
    ['a name used in JSX', "import Comp from './c'\nconst el = <Comp />", [['./c', 'Comp']]],
    ['a name used only as a type', "import { A } from './a'\nlet x: A", []],
    ['one name used as a type, one not at all', "import { A, B } from './a'\nlet x: A", []],
    ['a namespace used only in types', "import * as ns from './a'\nlet x: ns.T", []],
    ['a type import', "import type { A } from './a'\n1", []],
    ['a type specifier', "import { type A } from './a'\n1", []],
    ['an import for its effects', "import './a'", [['./a']]],
  ]
  for (const [name, source, expected] of cases) {
    const { code } = compile(source, BOTH)
    const imports = parseModule(code, { jsx: true })
      .body.filter((node) => node.type === 'ImportDeclaration' && node.source.value.startsWith('.'))
      .map((node) => [node.source.value, ...node.specifiers.map((specifier) => specifier.local.name)])
    assert.deepEqual(imports, expected, name)
    assert.equal(code.split('\n').length, source.split('\n').length, `${name}: lines are kept`)
  }
})

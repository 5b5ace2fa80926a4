import { test } from 'node:test'
import assert from 'node:assert/strict'
import { instrument, RUNTIME } from '../lib/code/instrument.mjs'

const ALL = { expressionResults: true, magicComments: true, loopProtection: true }
const AsyncFunction = (async () => {}).constructor

/** Runs instrumented code with a recording run-time; answers what it reported. */
async function runInstrumented(source, options) {
  const { code } = instrument(source, options)
  assert.equal(code.split('\n').length, source.split('\n').length, 'lines are kept')
  const reports = []
  // Values and module loads, in the order they happened.
  const order = []
  const runtime = {
    value: (line, value) => {
      reports.push([line, value])
      order.push(`line ${line}`)
      return value
    },
    declared: (line, values) => reports.push([line, ...values]),
    loop: (line) => {
      if (++runtime.iterations > 1000) throw new Error(`loop on line ${line}`)
    },
    iterations: 0,
    import: async (specifier, options, line) => {
      order.push(line === undefined ? `import(${specifier})` : `import ${specifier} of line ${line}`)
      return { default: `default of ${specifier}`, named: `named of ${specifier}` }
    },
    meta: { url: 'file:///code' },
  }
  const result = await new AsyncFunction(RUNTIME, code)(runtime)
  return { reports, result, order }
}

test('values are reported at their lines, each expression evaluated once', async () => {
  const cases = [
    [
      'top-level expressions',
      'let n = 0\nn += 1\n\nn * 10\nconsole.log(n)',
      ALL,
      [
        [2, 1],
        [4, 10],
      ],
    ],
    ['expression results off', 'let n = 0\nn += 1', { ...ALL, expressionResults: false }, []],
    ['await at top level', 'await Promise.resolve(7)', ALL, [[1, 7]]],
    ['sequence keeps its last value', '1, 2', ALL, [[1, 2]]],
    ['directives are not values', '"use strict"\n5', ALL, [[2, 5]]],
    ['a declaration with the magic comment', 'const a = 2, [b, ...c] = [3, 4] //?\nconst d = 1', ALL, [[1, 2, 3, [4]]]],
    [
      'the magic comment inside a function',
      'function f(x) {\n  const y = x * 2 //?\n  return y\n}\nf(1); f(2)',
      { ...ALL, expressionResults: false },
      [
        [2, 2],
        [2, 4],
      ],
    ],
    [
      'a returned value with the magic comment',
      'function g(n) {\n  return n * 2 //?\n}\ng(1); g(2)\nconst h = () => {\n  return //?\n}\nh()',
      { ...ALL, expressionResults: false },
      [
        [2, 2],
        [2, 4],
      ],
    ],
    ['magic comment shows the line once', 'let calls = 0\ncalls++ //?', ALL, [[2, 0]]],
    ['a multi-line declaration ends on the marked line', 'const o = {\n  a: 1,\n} //?', ALL, [[3, { a: 1 }]]],
    ['magic comments off', 'const a = 1 //?', { ...ALL, magicComments: false }, []],
    ['names stay inferred', 'const f = () => 1\nf.name', ALL, [[2, 'f']]],
    ['a function declaration with the magic comment', 'function g() {} //?', ALL, [[1, 'function']]],
    [
      'the magic comment deep inside an expression',
      'const o = {\n  f: [() => {\n    const y = 5 //?\n    y * 2 //?\n  }],\n}\no.f[0]()',
      { ...ALL, expressionResults: false },
      [
        [3, 5],
        [4, 10],
      ],
    ],
  ]
  for (const [name, source, options, expected] of cases) {
    const { reports } = await runInstrumented(source, options)
    const shown = reports.map((report) => report.map((v) => (typeof v === 'function' ? 'function' : v)))
    assert.deepEqual(shown, expected, name)
  }
})

test('module syntax becomes run-time calls on the same lines', async () => {
  const source = [
    "import a, { named as b } from 'x'",
    "import * as ns from 'y'",
    "import 'z'",
    'export const c = 1',
    'export default function main() { return 2 }',
    "const d = await import('w')",
    'import.meta.url;',
    "const e = { load: [async () => (await import('v')).default] }",
    'const f = (url = import.meta.url) => url;',
    '[a, b, ns.named, c, main(), d.default, await e.load[0](), f()]',
  ].join('\n')
  for (const options of [ALL, { ...ALL, loopProtection: false }]) {
    const { reports } = await runInstrumented(source, options)
    assert.deepEqual(reports, [
      [7, 'file:///code'],
      [10, ['default of x', 'named of x', 'named of y', 1, 2, 'default of w', 'default of v', 'file:///code']],
    ])
  }
})

test('modules load before any code of the run, in the order of their statements', async () => {
  const cases = [
    [
      'imports after code',
      "1\nimport { named } from 'a'\nimport 'b'\nnamed",
      ['import a of line 2', 'import b of line 3', 'line 1', 'line 4'],
    ],
    [
      'imports before and after code, and exports from modules',
      "import 'a'\nconst x = 1\nexport * from 'b'\nexport { y } from 'c'\nawait import('d')\nimport e from 'e'\ne",
      [
        'import a of line 1',
        'import b of line 3',
        'import c of line 4',
        'import e of line 6',
        'import(d)',
        'line 5',
        'line 7',
      ],
    ],
    [
      'after a directive, before a declaration that is exported',
      "'use strict'\nexport const v = 2\nimport * as ns from 'a'\nv + ns.named.length",
      ['import a of line 3', 'line 4'],
    ],
  ]
  for (const [name, source, expected] of cases) {
    const { order } = await runInstrumented(source, ALL)
    assert.deepEqual(order, expected, name)
  }
})

test('loops are guarded at their lines, with or without braces', async () => {
  const cases = [
    ['while (true) {}', 1],
    ['let i = 0\nwhile (true) i++', 2],
    ['for (;;) ;', 1],
    ['do {} while (true)', 1],
    ['function f() {\n  for (const x of [1].values()) { while (true) {} }\n}\nf()', 2],
    // Deep inside code that holds nothing else to guard.
    ['const o = {\n  run(n) {\n    return [n].map((x) => {\n      do x++; while (x)\n    })\n  },\n}\no.run(1)', 4],
    ['class A {\n  static {\n    label: for (;;) {}\n  }\n}', 3],
    ['const s = `${(() => {\n  while(1);\n})()}`', 2],
  ]
  for (const [source, line] of cases) {
    await assert.rejects(runInstrumented(source, ALL), new RegExp(`loop on line ${line}$`), source)
    const { probes } = instrument(source, { ...ALL, loopProtection: false })
    assert.ok(!probes.some((p) => p.kind === 'loop'), source)
  }
})

test('code that does not parse is left to the run-time', () => {
  const source = 'let x = (;\nx'
  assert.deepEqual(instrument(source, ALL), { code: source, probes: [], parsed: false })
})

test('code valid only in a function body is instrumented as one', async () => {
  const cases = [
    ['sloppy mode', 'with ({ a: 1 }) { a }\n010', [[2, 8]]],
    [
      'a top-level return',
      'const n = 3\nn * 2\nif (n) return n //?\nn',
      [
        [2, 6],
        [3, 3],
      ],
    ],
    [
      'new.target',
      'new.target\n1',
      [
        [1, undefined],
        [2, 1],
      ],
    ],
  ]
  for (const [name, source, expected] of cases) {
    const { reports } = await runInstrumented(source, ALL)
    assert.deepEqual(reports, expected, name)
  }
  // The run-time turns the #! line into a comment itself.
  assert.equal(instrument('#!/usr/bin/env node\n1', ALL).code, `#!/usr/bin/env node\n${RUNTIME}.value(2,(1))`)
})

import { test } from 'node:test'
import assert from 'node:assert/strict'
import { createProgramReuse, prepareCode } from '../lib/code/reuse.mjs'
import { RUN_OPTIONS } from '../lib/runs/options.mjs'

const PLAIN = { ...RUN_OPTIONS, typescript: false, jsx: false }
const MARKED_ONLY = { ...RUN_OPTIONS, expressionResults: false }

/** What the whole way makes of `source`, with nothing kept. */
const whole = (source, opts) => prepareCode(source, opts, createProgramReuse())

/** A reuse that counts the runs it served from what it kept. */
function countingReuse() {
  const reuse = createProgramReuse()
  const served = { count: 0 }
  const reuseKept = reuse.reuse
  reuse.reuse = (...args) => {
    const code = reuseKept(...args)
    if (code !== null) served.count++
    return code
  }
  return { reuse, served }
}

const numbered = (count, line) => Array.from({ length: count }, (_, i) => line(i)).join('\n') + '\n'
const LONG = numbered(40, (i) =>
  i % 3 === 0 ? `const v${i} = ${i}` : i % 3 === 1 ? `v${i - 1} * 2` : `f${i}(v${i - 2})`,
)
const TYPED = numbered(40, (i) => (i % 2 === 0 ? `const t${i}: number = ${i}` : `t${i - 1} + 1`))
const edited = (source, from, to) => source.replace(from, to)

test("a tab's next run after an edit gives what the whole way gives, reusing what it can", () => {
  // Each case: its name, its runs' sources in order, and for each run after
  // the first whether the kept program served it; its options.
  const cases = [
    ['the same code again', [LONG, LONG], [true]],
    ['a number changed in the middle', [LONG, edited(LONG, 'v21 = 21', 'v21 = 2100')], [true]],
    [
      'lines added, then removed, in the middle: later lines move',
      [LONG, edited(LONG, 'v22 * 2', 'v22 * 2\n\nv22 + 1'), LONG],
      [true, true],
    ],
    ['a statement added at the end', [LONG, LONG + 'v39 //?\n'], [true]],
    ['a statement added at the start', [LONG, 'const first = 1\n' + LONG], [true]],
    [
      'a magic comment after the second of two declarations on a line',
      ['a = 1\nconst b = 2; let c = 3\nd = 4\ne = 5', 'a = 1\nconst b = 2; let c = 3 //?\nd = 4\ne = 5'],
      [true],
    ],
    [
      "an edit before a declaration that the line's magic comment, further on, marks",
      [
        'x = 0\ny = 0\nconst a = 1; const b = 2; const c = 3 //?\nd = 4',
        'x = 0\ny = 0\nconst a = 5; const b = 2; const c = 3 //?\nd = 4',
      ],
      [true],
      MARKED_ONLY,
    ],
    [
      'a comment opened on a line that holds later statements',
      ['a = 1\nb = 2; c = 3; d = 4\ne = 5\nf = 6', 'a = 1\nb = 2 //; c = 3; d = 4\ne = 5\nf = 6'],
      [false],
    ],
    [
      'a comment opened, then closed, across lines',
      [
        LONG,
        edited(LONG, 'v21 = 21', 'v21 = 21 /*'),
        edited(edited(LONG, 'v21 = 21', 'v21 = 21 /*'), 'v24 = 24', '*/ v24 = 24'),
      ],
      [false, true],
    ],
    [
      'a template opened and closed further on',
      ['a = 1\nb = 2\nc = 3\nd = `x`\ne = 5\nf = 6', 'a = 1\nb = `2\nc = 3\nd = `x`\ne = 5\nf = 6'],
      [false],
    ],
    [
      'an edit that makes a later line a call of what came before',
      ['a = 1\nb = 2\nfunction f() {}\n(g)\nc = 3\nd = 4', 'a = 1\nb = 2\nx = function f() {}\n(g)\nc = 3\nd = 4'],
      [false],
    ],
    [
      'an edit that makes a call of the line before',
      ['a = 1\nb = 2\nc = 3\nd = 4\ne = 5', 'a = 1\nb = 2\n(x)\nc = 3\nd = 4\ne = 5'],
      [true],
    ],
    [
      'a semicolon removed between two statements on a line',
      ['a = 1\nb = 2\nc = 3; d = 4\ne = 5', 'a = 1\nb = 2\nc = 3 d = 4\ne = 5'],
      [false],
    ],
    [
      '`let` at the end of a line, which declares the name on the next',
      ['a = 1\nb = 2\nfoo\nx = 3\ny = 4\nz = 5\nwith (a) y', 'a = 1\nb = 2\nlet\nx = 3\ny = 4\nz = 5\nwith (a) y'],
      [false],
      PLAIN,
    ],
    [
      'loops, their guards and a function around them',
      [LONG + 'for (;;) break\n' + LONG, LONG + 'for (;;) { break }\nwhile (false) {}\n' + LONG],
      [true],
    ],
    [
      'code valid only in a function body',
      ['const n = 3\nif (n) return n //?\nn\nn + 1', 'const n = 3\nif (n > 2) return n //?\nn\nn + 1'],
      [true],
      PLAIN,
    ],
    [
      'a function body made strict by its directive, then given `with`',
      ["'use strict'\nreturn 0\nx = 1\ny = 2\nz = 3", "'use strict'\nreturn 0\nx = 1\nwith (a) y\nz = 3"],
      [false],
      PLAIN,
    ],
    [
      'a body that may become a module, where `<!--` is no comment',
      ['with (a) 0\nx = 1\ny = 2\nz = 3', '0\nx = 1\ny = 2 <!-- c\nz = 3'],
      [false],
      PLAIN,
    ],
    ['an edit that breaks the code', [LONG, edited(LONG, 'v21 = 21', 'v21 = (')], [false]],
    ["a directive at the program's start", [LONG, "'use strict'\n" + LONG], [false]],
    ['a directive changed after another', ["'a'\n'use strict'\n" + LONG, "'a'\n'use strong'\n" + LONG], [false]],
    [
      'a string statement just before the edit',
      ['a = 1\nb = 2\n"note"\nc = 3\nd = 4', 'a = 1\nb = 2\n"note"\nc += 3\nd = 4'],
      [false],
    ],
    ['an import', [LONG, edited(LONG, 'v21 = 21', 'v21 = 21\nimport "x"')], [false]],
    ['a comparison that reads as a call with a type argument', [LONG, LONG + 'a < b\nc > (d)\n'], [true]],
    ['a comparison where TypeScript is off', [LONG, LONG + 'a < b\nc > (d)\n'], [true], PLAIN],
    ['TypeScript edited in its middle', [TYPED, edited(TYPED, 't20: number = 20', 't20: number = 2000')], [true]],
    ['TypeScript, then plain JavaScript, then TypeScript', [TYPED, LONG, TYPED], [false, true]],
  ]
  for (const [name, sources, served, opts = RUN_OPTIONS] of cases) {
    const counting = countingReuse()
    prepareCode(sources[0], opts, counting.reuse)
    for (const [i, source] of sources.slice(1).entries()) {
      counting.served.count = 0
      assert.deepEqual(prepareCode(source, opts, counting.reuse), whole(source, opts), `${name}, run ${i + 2}`)
      assert.equal(counting.served.count > 0, served[i], `${name}, run ${i + 2}: kept program used`)
    }
  }
})

test('a change of options, or a program that is not plain JavaScript, is not kept', () => {
  const { reuse, served } = countingReuse()
  prepareCode(LONG, RUN_OPTIONS, reuse)
  prepareCode(LONG, { ...RUN_OPTIONS, magicComments: false }, reuse)
  assert.equal(served.count, 0)
  for (const source of ['type T = number\nexport {}\n' + LONG, 'import "x"\n' + LONG, '#!/usr/bin/env node\n' + LONG]) {
    prepareCode(source, RUN_OPTIONS, reuse)
    prepareCode(source, RUN_OPTIONS, reuse)
    assert.equal(served.count, 0, source.slice(0, 20))
  }
})

// Lines that parse, and pieces that open or close comments, templates,
// strings, regular expressions, blocks and directives, or change where a
// statement ends; each program is edited several times in a row, as a user
// types, and every run is compared with the whole way.
const LINES = [
  'const a = 1',
  'let b = a + 2 //?',
  'a * 2',
  'x = 3; y = 4',
  'a = 1; b = 2; c = 3; d = 4',
  'v = 1; w = 2 //?',
  'const c = `t ${a}`',
  'z = `x\ny`',
  '/* c\n */',
  '(a)',
  '[1, 2]',
  '+a',
  '/re/g.test("x")',
  'a / 2 / 1',
  'function f() { return 1 }',
  'function g() {}\n(x)',
  'class C {}\n[1].map(f)',
  'f() //?',
  'a; b; c //?',
  'for (let i = 0; i < 2; i++) a',
  'while (false) {}',
  'if (a) { b } else c',
  'const { d, e = 2 } = { d: 1 } //?',
  'a < b',
  'c > (d)',
  'label: a',
  'x = y\n(z)',
  'o = { k: 1 }',
  'do a; while (0)',
  'import("m")',
  'await 1',
  'let t: number = 1',
  'type T = string',
  'f<T>(x)',
  'const v = 1 /* //? */',
  'let\nlq = 2',
  'r = a\n/b/ 1',
  'if (0) return 1',
  'with (Math) max(1)',
  'e <!-- f',
  '--> g',
  '"use strict"',
  "'a'",
  'x = "a@b"',
  'for (const k of [1]) { k //?\n}',
  '',
]
const PIECES = [
  'b = ',
  '/*',
  '*/',
  '`',
  '${',
  '}',
  "'",
  '"',
  '//',
  '//?',
  '(',
  ')',
  '{',
  '[',
  ';',
  '\n',
  'let\n',
  '/',
  '+',
  'in',
  "'use strict'\n",
  'return ',
  'with (a) ',
  '<!--',
  '-->',
  '.',
  'x',
  '1',
  '=',
  '=>',
  'async ',
  'function ',
  '\\',
  'import ',
  'export ',
  '@',
  'accessor ',
  '<',
  '>',
  '#!',
  'yield ',
  'enum ',
  ':',
  '\r\n',
  '\u2028',
]

function random(seed) {
  let state = seed >>> 0
  return () => {
    state = (state + 0x6d2b79f5) >>> 0
    let t = state
    t = Math.imul(t ^ (t >>> 15), t | 1)
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61)
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296
  }
}

function randomEdit(source, next, pick) {
  const kind = next()
  if (kind < 0.15) {
    const starts = [0, ...Array.from(source.matchAll(/\n/g), (match) => match.index + 1)]
    const at = pick(starts)
    return source.slice(0, at) + pick(PIECES) + source.slice(at)
  }
  if (kind < 0.45) {
    const lines = source.split('\n')
    const at = Math.floor(next() * lines.length)
    const change = next()
    if (change < 0.4) lines[at] = pick(LINES)
    else if (change < 0.7) lines.splice(at, 0, pick(LINES))
    else lines.splice(at, 1)
    return lines.join('\n')
  }
  const at = Math.floor(next() * (source.length + 1))
  const removed = next() < 0.5 ? 0 : Math.floor(next() * 6)
  const inserted = next() < 0.3 ? '' : pick(next() < 0.7 ? PIECES : LINES)
  return source.slice(0, at) + inserted + source.slice(at + removed)
}

test('runs after random edits give what the whole way gives', () => {
  const optionSets = [RUN_OPTIONS, PLAIN, { ...MARKED_ONLY, loopProtection: false }]
  let servedRuns = 0
  for (let seed = 1; seed <= 2500; seed++) {
    const next = random(seed)
    const pick = (list) => list[Math.floor(next() * list.length)]
    const opts = pick(optionSets)
    const lines = Array.from({ length: 3 + Math.floor(next() * 40) }, () => pick(LINES))
    let source = (next() < 0.2 ? "'use strict'\n" : '') + lines.join('\n')
    const { reuse, served } = countingReuse()
    prepareCode(source, opts, reuse)
    for (let run = 0; run < 12; run++) {
      source = randomEdit(source, next, pick)
      assert.deepEqual(prepareCode(source, opts, reuse), whole(source, opts), JSON.stringify({ source, opts }))
    }
    servedRuns += served.count
  }
  // The comparison means something only where runs were served from what was kept.
  assert.ok(servedRuns > 500, `${servedRuns} runs served`)
})

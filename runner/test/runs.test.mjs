import { test } from 'node:test'
import assert from 'node:assert/strict'
import { mkdir, mkdtemp, readFile, readdir, writeFile } from 'node:fs/promises'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { makeDataHome, runsHaveNamespaces, startEngine } from './engine-process.mjs'
import { RUN_OPTIONS } from '../lib/runs/options.mjs'
import {
  childrenOf,
  eventsOf,
  eventually,
  isAlive,
  plain,
  processesRunning,
  runProcessesOf,
  runToEnd,
  startRun,
} from './run-driver.mjs'

const WELCOME = await readFile(new URL('./fixtures/welcome.js', import.meta.url), 'utf8')

/** A stand-in for the react package in the shared package folder. */
async function installFakeReact(dataDir) {
  const dir = join(dataDir, 'packages', 'node_modules', 'react')
  await mkdir(dir, { recursive: true })
  await writeFile(
    join(dir, 'package.json'),
    JSON.stringify({ name: 'react', version: '0.0.0', exports: { './jsx-runtime': './jsx-runtime.js' } }),
  )
  await writeFile(join(dir, 'jsx-runtime.js'), 'exports.jsx = exports.jsxs = (type, props) => ({ type, props })\n')
}

const summary = (entry) => [entry.line, entry.kind, entry.msg?.id ?? entry.text ?? entry.values.map(plain)]

test('the welcome program gives its four results, then done', async (t) => {
  const engine = await startEngine()
  t.after(() => engine.end())
  const events = await startRun(engine, WELCOME).done
  assert.deepEqual(
    events.map((e) => (e.ev === 'done' ? 'done' : summary(e))),
    [
      [
        4,
        'result',
        [
          [
            ['dish', 'cake'],
            ['minutes', '40'],
          ],
        ],
      ],
      [6, 'result', [['FLOUR', 'EGGS', 'MILK']]],
      [8, 'result', ['out of the oven']],
      [10, 'result', ['80']],
      'done',
    ],
  )
})

test('a program many reads long reaches its run process whole, its characters unbroken', async (t) => {
  const engine = await startEngine()
  t.after(() => engine.end())
  // About 600 KB: more than the run process reads at once, and more than its channel holds.
  const entries = await runToEnd(engine, `const text = "${'é😀'.repeat(100_000)}"\ntext === "é😀".repeat(100_000)`)
  assert.deepEqual(entries.map(summary), [[2, 'result', ['true']]])
})

test("a tab's code runs in the next engine as it ran in the last, from what that one kept", async () => {
  const dataHome = await makeDataHome()
  const typed = 'type A = { x: number }\nconst a: A = { x: 2 }\na.x * 3 //?\nfor (const i of [1]) i'
  const programs = [
    ['welcome', WELCOME],
    ['typed', typed],
  ]
  const resultsIn = async (engine) => {
    const results = []
    for (const [tab, code] of programs) results.push((await runToEnd(engine, code, { tab })).map(summary))
    return results
  }
  const first = await startEngine({ dataHome })
  const before = await resultsIn(first)
  await first.end()
  assert.equal((await readdir(join(first.dataDir, 'kept-programs'))).length, programs.length)
  const next = await startEngine({ dataHome })
  try {
    assert.deepEqual(await resultsIn(next), before)
    // The tab's next run after an edit takes the whole way again.
    const edited = await runToEnd(next, typed.replace('x: 2', 'x: 5'), { tab: 'typed' })
    assert.deepEqual(edited.map(summary), [[3, 'result', ['15']]])
  } finally {
    await next.end()
  }
})

test('a run made ready ahead runs its own code with its own options, whatever was made ready', async (t) => {
  const engine = await startEngine()
  t.after(() => engine.end())
  const typed = 'const a: number = 2\na * 3'
  const prepare = (code, opts = {}) =>
    engine.send({ op: 'prepare', tab: 'ahead', code, opts: { ...RUN_OPTIONS, ...opts } })
  // Each step: what is made ready (the code, and the options when not the
  // run's), the code run, and its results.
  const steps = [
    ['before the first run', ['1 + 1'], '2 + 2', [[1, 'result', ['4']]]],
    ['the same code', [typed], typed, [[2, 'result', ['6']]]],
    ['other code', [typed.replace('2', '5')], typed.replace('* 3', '* 4'), [[2, 'result', ['8']]]],
    ['other options', [typed, { typescript: false }], typed, [[2, 'result', ['6']]]],
  ]
  for (const [name, ready, code, results] of steps) {
    prepare(...ready)
    assert.deepEqual((await runToEnd(engine, code, { tab: 'ahead' })).map(summary), results, name)
  }
})

test('compiling, refusing and failing land on the right lines', async (t) => {
  const engine = await startEngine()
  t.after(() => engine.end())
  await installFakeReact(engine.dataDir)
  // Logs from 20 calls deep, far from the code that called it.
  const deepLogger = join(engine.dataDir, 'deep-logger.js')
  await writeFile(
    deepLogger,
    'module.exports = function deep(n) { return n === 0 ? console.log("bottom") : deep(n - 1) }\n',
  )
  const cases = [
    ['types are dropped', 'type A = { x: number }\nconst a: A = { x: 1 }\na.x', {}, [[3, 'result', ['1']]]],
    ['enums', 'enum Color { Red, Green }\n\nColor.Green', {}, [[3, 'result', ['1']]]],
    ['JSX from the shared package folder', 'const el = <b>hi</b>\n\nel.type', {}, [[3, 'result', ['b']]]],
    ['a TypeScript syntax error', 'const a = 1\nconst b: = 2', {}, [[2, 'error', "SyntaxError: Unexpected token '='"]]],
    ['a closing brace too many', 'const a = {\n}\n}', {}, [[3, 'error', "SyntaxError: Unexpected token '}'"]]],
    [
      'a name where none may stand',
      'let a: number = 1\nfoo bar',
      {},
      [[2, 'error', "SyntaxError: Unexpected identifier 'bar'"]],
    ],
    ['a keyword where none may stand', 'let a = if', {}, [[1, 'error', "SyntaxError: Unexpected token 'if'"]]],
    ['code that ends too early', 'let x: number = (1 +\n', {}, [[2, 'error', 'SyntaxError: Unexpected end of input']]],
    [
      'a JavaScript syntax error is left to V8',
      'let x = 1\nlet y = (;',
      { typescript: false, jsx: false },
      [[2, 'error', "SyntaxError: Unexpected token ';'"]],
    ],
    ...[
      ['a closing brace too many', 'const a = {\n}\n}', 3, "Unexpected token '}'"],
      ['a closing brace before more code', 'let a = 1\n}\na', 2, "Unexpected token '}'"],
      ['a closing brace after a return', 'return 1 }', 1, "Unexpected token '}'"],
      ['code that ends too early', 'let x = (1 +\n', 2, 'Unexpected end of input'],
      ['an unfinished template', 'let t = `a', 1, 'Unexpected end of input'],
      ['an await, then code that ends too early', 'await 1\nfoo(', 2, 'Unexpected end of input'],
      ['an error inside the code', 'let x = 1\nlet y = (;\nx', 2, "Unexpected token ';'"],
    ].map(([name, code, line, text]) => [
      `${name}, TypeScript off`,
      code,
      { typescript: false, jsx: false },
      [[line, 'error', `SyntaxError: ${text}`]],
    ]),
    [
      'TypeScript with TypeScript off',
      'let x = 1\nlet y: number = 2',
      { typescript: false, jsx: false },
      [[2, 'error', "SyntaxError: Unexpected token ':'"]],
    ],
    ['decorators', 'function d(t: any) {}\n\nclass A {\n  @d m() {}\n}', {}, [[4, 'error', 'eDecorators']]],
    [
      'a class decorator in JavaScript',
      'const d = (c) => c\n@d class C {}',
      { typescript: false, jsx: false },
      [[2, 'error', 'eDecorators']],
    ],
    ['accessor fields', 'class B {\n  static x = 1\n  accessor y = 2\n}', {}, [[3, 'error', 'eAccessor']]],
    [
      'a namespace with values',
      'const a = 1\n\nnamespace NS {\n  export const v = a\n}\nNS.v',
      {},
      [[6, 'result', ['1']]],
    ],
    ['a module block with a side effect', 'module M {\n  console.log("run")\n}', {}, [[2, 'log', ['run']]]],
    [
      'values in a namespace nested in a type-only one',
      'namespace A {\n  export type T = 1\n  export namespace B { export const v = 2 }\n}\nA.B.v',
      {},
      [[5, 'result', ['2']]],
    ],
    [
      'a namespace keeps the lines of its values, errors and magic comments',
      'namespace N {\n  export const t = `a\nb`\n  export function f() {\n    throw new Error(t)\n  }\n}\nconst n = N.t.length //?\nN.f()',
      {},
      [
        [8, 'result', ['3']],
        [5, 'error', 'Error: a\nb'],
      ],
    ],
    [
      'type-only and ambient namespaces',
      'namespace T {\n  export type X = number\n  declare const q: X\n}\ndeclare namespace D { const d: number; namespace E { let e: string } }\ndeclare global { namespace G { const g: 1 } }\nconst x: T.X = 5\nx',
      {},
      [[8, 'result', ['5']]],
    ],
    [
      'namespace and module as names',
      'const namespace = { module: 1 }\nnamespace\n.module',
      {},
      [[2, 'result', ['1']]],
    ],
    ['accessor as a name', 'const accessor = 1\nconst o = { accessor }\no.accessor', {}, [[3, 'result', ['1']]]],
    [
      'an uncaught error at the first frame of the code',
      'function f() {\n  null.x\n}\n\nf()',
      {},
      [[2, 'error', "TypeError: Cannot read properties of null (reading 'x')"]],
    ],
    [
      'thrown values that are not errors',
      'throw { code: 1, why: ["x"] }',
      {},
      [[null, 'error', "Uncaught { code: 1, why: [ 'x' ] }"]],
    ],
    ['a thrown string', 'throw "plain"', {}, [[null, 'error', "Uncaught 'plain'"]]],
    ['a rejected top-level await', 'await Promise.reject(new RangeError("no"))', {}, [[1, 'error', 'RangeError: no']]],
    [
      'console calls at the calling line',
      'function say(x) {\n  console.warn("w", x)\n}\nsay(1)\nconsole.error("%s!", "e")\n\nconsole.info({ a: [1] })',
      {},
      [
        [2, 'warn', ['w', '1']],
        [5, 'error-log', ['e!']],
        [7, 'log', [[['a', ['1']]]]],
      ],
    ],
    [
      'console calls in callbacks and recursion at the innermost line of the code',
      '[1].forEach((x) => console.log(x))\nfunction down(n) {\n  if (n === 0) console.log("end")\n  else down(n - 1)\n}\ndown(30)',
      {},
      [
        [1, 'log', ['1']],
        [3, 'log', ['end']],
      ],
    ],
    [
      'a console call from deep inside a required file at the line that called it',
      `const deep = require(${JSON.stringify(deepLogger)})\n\ndeep(20)`,
      {},
      [[3, 'log', ['bottom']]],
    ],
    [
      'undefined shown on request',
      'let u\nu //?\nundefined',
      { showUndefined: true },
      [
        [2, 'result', ['undefined']],
        [3, 'result', ['undefined']],
      ],
    ],
    [
      "an error value shows the code's frames by line",
      'function f() { return new Error("boom") }\nconsole.log(f())',
      {},
      [[2, 'log', ['Error: boom\n    at f (line 1)\n    at line 2']]],
    ],
    [
      "a rejected promise value shows the code's frames by line",
      'const p = Promise.reject(new Error("nope"))\nvoid p.catch(() => {})\np',
      {},
      [[3, 'result', ['Promise {\n  <rejected> Error: nope\n      at line 1\n}']]],
    ],
    ['a leading #! line', '#!/usr/bin/env node\n6 * 7', {}, [[2, 'result', ['42']]]],
    ['undefined hidden by default', 'let u\nu //?\nundefined', {}, []],
    [
      'raw output becomes entries',
      'void process.stdout.write("out\\n")\nvoid process.stderr.write("err\\n")',
      {},
      [
        [null, 'log', 'out'],
        [null, 'error-log', 'err'],
      ],
    ],
  ]
  for (const [name, code, opts, expected] of cases) {
    const entries = await runToEnd(engine, code, { opts })
    assert.deepEqual(entries.map(summary), expected, name)
  }
})

test('missing packages are named, scoped ones by scope and name', async (t) => {
  const engine = await startEngine()
  t.after(() => engine.end())
  const cases = [
    ["import x from 'no-such-package-here/sub'\nx", 'no-such-package-here'],
    ["const y = require('@no-such-scope/pkg/deep/file')", '@no-such-scope/pkg'],
    ["await import('no-such-package-here')", 'no-such-package-here'],
  ]
  for (const [code, missing] of cases) {
    const [entry] = await runToEnd(engine, code)
    assert.equal(entry.kind, 'error', code)
    assert.equal(entry.line, 1, code)
    assert.equal(entry.missing, missing, code)
  }
})

test('modules run before the code, and a missing one is named as the code wrote it', async (t) => {
  const engine = await startEngine()
  t.after(() => engine.end())
  const cwd = await mkdtemp(join(tmpdir(), 'tessik-modules-'))
  await writeFile(join(cwd, 's.js'), 'console.log("s runs")\nexport const s = 1\n')
  await writeFile(join(cwd, 'near.js'), 'export const q = 1\n')
  await writeFile(join(cwd, 'nested.js'), "import './gone.js'\n")
  const file = join(cwd, 'main.ts')
  const cases = [
    [
      'an import after code',
      "console.log('a')\nimport { s } from './s.js'\ns",
      { file },
      [
        [2, 'log', ['s runs']],
        [1, 'log', ['a']],
        [3, 'result', ['1']],
      ],
    ],
    [
      'an import that nothing uses',
      "import { s } from './s.js'\n1",
      { file },
      [
        [1, 'log', ['s runs']],
        [2, 'result', ['1']],
      ],
    ],
    [
      'an import used only as a type',
      "import { T } from './gone.js'\nconst v: T = 1\nv",
      { file },
      [[3, 'result', ['1']]],
    ],
    [
      'a missing module after code',
      "console.log('a')\nimport { g } from './gone.js'",
      { file },
      [[2, 'error', `Error: Cannot find module './gone.js' imported from ${file}`]],
    ],
    [
      'a missing module that nothing uses, in a tab without a file',
      "import { g } from './near'\n1",
      { title: 'scratch' },
      [[1, 'error', `Error: Cannot find module './near' imported from “scratch”\nDid you mean to import "./near.js"?`]],
    ],
    [
      'import()',
      "await import('./gone.js')",
      { file },
      [[1, 'error', `Error: Cannot find module './gone.js' imported from ${file}`]],
    ],
    [
      'require',
      "require('./gone')",
      { file },
      [[1, 'error', `Error: Cannot find module './gone'\nRequire stack:\n- ${file}`]],
    ],
    [
      'a package',
      "import 'no-such-package-here'",
      { file },
      [[1, 'error', `Error: Cannot find package 'no-such-package-here' imported from ${file}`]],
    ],
    [
      'a module that another module imports',
      "import './nested.js'",
      { file },
      [[1, 'error', `Error: Cannot find module '${join(cwd, 'gone.js')}' imported from ${join(cwd, 'nested.js')}`]],
    ],
  ]
  for (const [name, code, names, expected] of cases) {
    const entries = await runToEnd(engine, code, { cwd, ...names })
    assert.deepEqual(entries.map(summary), expected, name)
  }
})

test('a run has its working directory and environment, and ends with its process', async (t) => {
  const engine = await startEngine()
  t.after(() => engine.end())
  const cwd = await mkdtemp(join(tmpdir(), 'tessik-cwd-'))
  await writeFile(join(cwd, 'local.cjs'), 'module.exports = 42\n')
  const entries = await runToEnd(
    engine,
    "process.cwd()\nprocess.env.TESSIK_TEST_VALUE\nrequire('./local.cjs')\nawait import('./local.cjs').then((m) => m.default)",
    { cwd, env: { TESSIK_TEST_VALUE: 'yes' } },
  )
  assert.deepEqual(entries.map(summary), [
    [1, 'result', [cwd]],
    [2, 'result', ['yes']],
    [3, 'result', ['42']],
    [4, 'result', ['42']],
  ])

  const crash = await runToEnd(engine, 'process.kill(process.pid, "SIGSEGV")')
  assert.deepEqual(
    crash.map((e) => [e.msg.id, e.msg.args]),
    [['eTerminated', { signal: 'SIGSEGV' }]],
  )
  const cleared = await startRun(engine, 'console.log(1)\nconsole.clear()\nconsole.log(2)').done
  assert.deepEqual(
    cleared.map((e) => (e.ev === 'entry' ? e.line : e.ev)),
    [1, 'clear', 3, 'done'],
  )
  const never = await runToEnd(engine, 'await new Promise(() => {})')
  assert.deepEqual(
    never.map((e) => e.msg.id),
    ['eNeverSettled'],
  )
})

test('a busy loop is stopped by loop protection at its line', async (t) => {
  const engine = await startEngine()
  t.after(() => engine.end())
  const events = await startRun(engine, 'while(true){}').done
  assert.deepEqual(
    events.map((e) => (e.ev === 'done' ? 'done' : [e.line, e.msg.id, e.msg.args])),
    [[1, 'eLoop', { line: 1 }], 'done'],
  )
  // A loop that waits on timers is not a runaway loop.
  const waiting = await runToEnd(
    engine,
    'let n = 0\nwhile (n < 3) { await new Promise((ok) => setTimeout(ok, 600)); n++ }\nn',
  )
  assert.deepEqual(waiting.map(summary), [[3, 'result', ['3']]])
})

test('without loop protection a busy run is reported and ended by stop', async (t) => {
  const engine = await startEngine()
  t.after(() => engine.end())
  // The run takes the spare that waits now.
  await eventually(() => runProcessesOf(engine).length === 1)
  const [pid] = runProcessesOf(engine)
  const { runId, done } = startRun(engine, 'console.log(1)\nwhile(true){}', { opts: { loopProtection: false } })
  await engine.next((msg) => msg.runId === runId && msg.ev === 'unresponsive')
  engine.send({ op: 'stop', tab: 'tab-1' })
  const events = await done
  assert.deepEqual(
    events.map((e) => e.ev),
    ['entry', 'unresponsive', 'done'],
  )
  await eventually(() => !isAlive(pid))

  const answering = await runToEnd(engine, 'const t = Date.now()\nwhile (Date.now() - t < 3500) {}\n"free"', {
    opts: { loopProtection: false },
  })
  assert.deepEqual(answering.map(summary), [[3, 'result', ['free']]])
  const lateEvents = eventsOf(engine, runId + 1).map((e) => e.ev)
  assert.deepEqual(
    lateEvents,
    ['unresponsive', 'responsive', 'entry', 'done'].filter((ev) => lateEvents.includes(ev)),
  )
})

test('a new run of a tab ends the previous one', async (t) => {
  const engine = await startEngine()
  t.after(() => engine.end())
  await eventually(() => runProcessesOf(engine).length === 1)
  const [pid] = runProcessesOf(engine)
  const first = startRun(engine, 'setInterval(() => console.log("first"), 5)')
  await new Promise((resolve) => setTimeout(resolve, 50))
  const second = startRun(engine, 'console.log("second")')
  const firstEvents = await first.done
  const secondEvents = await second.done
  assert.deepEqual(
    secondEvents.map((e) => (e.ev === 'done' ? 'done' : plain(e.values[0]))),
    ['second', 'done'],
  )
  assert.equal(firstEvents.filter((e) => e.ev === 'done').length, 1)
  await new Promise((resolve) => setTimeout(resolve, 100))
  assert.equal(eventsOf(engine, first.runId).length, firstEvents.length, 'nothing of the first run after its done')
  await eventually(() => !isAlive(pid))
})

test('handles expand while the run lives, and expire when the tab closes', async (t) => {
  const engine = await startEngine()
  t.after(() => engine.end())
  const { runId, done } = startRun(engine, 'const deep = { a: { b: { c: { d: 1 } } } }\ndeep', { tab: 'tab-x' })
  const [result] = await done
  const handle = result.values[0].items[0].v.items[0].v.items[0].v
  assert.equal(handle.t, 'handle')
  const expand = async (ref) => {
    const answer = engine.next((msg) => msg.ev === 'expanded' && msg.ref === ref)
    engine.send({ op: 'expand', tab: 'tab-x', runId, id: handle.id, ref })
    return (await answer).node
  }
  assert.deepEqual(plain(await expand('1')), [['d', '1']])
  engine.send({ op: 'close', tab: 'tab-x' })
  assert.equal(await expand('2'), null)
})

test('a flood of output ends at the limit without blocking the engine', async (t) => {
  const engine = await startEngine()
  t.after(() => engine.end())
  const { runId, done } = startRun(engine, 'for (let i = 0; i < 100000; i++) console.log(i)')
  const events = await done
  assert.deepEqual(events.filter((e) => e.ev === 'done').length, 1)
  assert.equal(events.at(-2).msg.id, 'eOutputLimit')
  assert.equal(typeof events.at(-2).msg.args.n, 'number')

  // Output cut off without a line end is still counted, and the run still ends once.
  const atLimit = await startRun(
    engine,
    'for (let i = 0; i < 10000; i++) console.log(i)\nvoid process.stdout.write("tail")',
  ).done
  assert.deepEqual(
    atLimit.slice(-2).map((e) => e.msg?.id ?? e.ev),
    ['eOutputLimit', 'done'],
  )
  assert.equal(atLimit.filter((e) => e.ev === 'done').length, 1)

  // A stop sent into the flood is not missed.
  const flood = startRun(engine, 'for (let i = 0; i < 100000; i++) console.log(i)')
  await engine.next((msg) => msg.runId === flood.runId && msg.ev === 'entry')
  engine.send({ op: 'stop', tab: 'tab-1' })
  const stopped = await flood.done
  assert.ok(stopped.length < 100000)
  assert.ok(runId < flood.runId)
})

test("while the engine's reader is behind, runs wait and lose no line, also when their process exits", async (t) => {
  const engine = await startEngine()
  t.after(() => engine.end())
  const cases = [
    ['for (let i = 0; i < 5000; i++) console.log(i)', 'tab-1'],
    ['for (let i = 0; i < 5000; i++) console.log(i)\nprocess.exit(0)', 'tab-2'],
  ]
  engine.child.stdout.pause()
  const runs = cases.map(([code, tab]) => startRun(engine, code, { tab }))
  await new Promise((resolve) => setTimeout(resolve, 500))
  engine.child.stdout.resume()
  for (const [i, run] of runs.entries()) {
    const events = await run.done
    const shown = events.filter((e) => e.ev === 'entry').map((e) => (e.kind === 'log' ? Number(plain(e.values[0])) : e))
    assert.deepEqual(
      shown,
      Array.from({ length: 5000 }, (_, n) => n),
      cases[i][0],
    )
  }
})

// Processes that outlive the run's own work unless they are ended with it:
// a child, a detached child in a session of its own, and a grandchild whose
// parent has exited. Each sleeps for its own time, so that the test finds it
// by its arguments: code in a run sees process ids of its own namespace.
// Without a namespace only the run's process group ends with it: what leaves
// the group outlives the run, as the engine's log says.
const SLEEPERS = [
  ['a child', (seconds) => `require('node:child_process').spawn('sleep', ['${seconds}'], { stdio: 'ignore' }).unref()`],
]
const SLEEPERS_LEAVING_THE_GROUP = [
  [
    'a detached child',
    (seconds) =>
      `require('node:child_process').spawn('sleep', ['${seconds}'], { stdio: 'ignore', detached: true }).unref()`,
  ],
  [
    'an orphaned grandchild',
    (seconds) => `require('node:child_process').spawnSync('sh', ['-c', 'setsid sleep ${seconds} >/dev/null 2>&1 &'])`,
  ],
]
if (runsHaveNamespaces) SLEEPERS.push(...SLEEPERS_LEAVING_THE_GROUP)

/** Starts every kind of sleeper in a run of `tab`; answers the argument lists to look for. */
async function startSleepers(engine, tab, base) {
  const found = SLEEPERS.map(([, start], i) => ['sleep', `${base}.${i}${process.pid}`])
  const code = SLEEPERS.map(([, start], i) => start(found[i][1])).join('\n') + '\n"started"'
  await runToEnd(engine, code, { tab })
  await eventually(() => found.every((args) => processesRunning(args).length === 1))
  return found
}

test('stopping a run ends the processes its code started, detached or orphaned', async (t) => {
  const engine = await startEngine()
  t.after(() => engine.end())
  const sleepers = await startSleepers(engine, 'tab-1', 31)
  engine.send({ op: 'stop', tab: 'tab-1' })
  for (const [i, args] of sleepers.entries()) {
    await eventually(() => processesRunning(args).length === 0).catch(() =>
      assert.fail(`${SLEEPERS[i][0]} outlived the stop`),
    )
  }
})

test('killing the engine leaves no run process behind', async () => {
  const engine = await startEngine()
  const sleepers = await startSleepers(engine, 'sleeper', 32)
  const busy = startRun(engine, 'while(true){}', { tab: 'busy', opts: { loopProtection: false } })
  const idle = startRun(engine, 'setInterval(() => {}, 1000)\n"ready"', { tab: 'idle' })
  await engine.next((msg) => msg.runId === idle.runId && msg.ev === 'entry')
  await new Promise((resolve) => setTimeout(resolve, 200))
  const children = childrenOf(engine.child.pid)
  const runs = runProcessesOf(engine)
  assert.ok(children.length >= 4 && runs.length >= 4, 'three runs and the spare')
  assert.ok(busy.runId)
  engine.child.kill('SIGKILL')
  await engine.exited
  await eventually(() => [...children, ...runs].every((pid) => !isAlive(pid)))
  for (const [i, args] of sleepers.entries()) {
    await eventually(() => processesRunning(args).length === 0).catch(() =>
      assert.fail(`${SLEEPERS[i][0]} outlived the engine`),
    )
  }
})

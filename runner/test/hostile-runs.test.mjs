import { test } from 'node:test'
import assert from 'node:assert/strict'
import { EventEmitter } from 'node:events'
import { PassThrough } from 'node:stream'
import { runsHaveNamespaces as namespaces, startEngine } from './engine-process.mjs'
import { assertEngineServes, bystander, eventsOf, runToEnd, startRun } from './run-driver.mjs'
import { RUN_OPTIONS } from '../lib/runs/options.mjs'
import { ISOLATIONS, LAUNCHED, chooseIsolation } from '../lib/runs/isolation.mjs'
import { CHANNEL_FDS } from '../lib/runs/channel.mjs'
import { startNodeRun } from '../lib/runs/node-run.mjs'

const summary = (entry) => [entry.line, entry.kind, entry.msg?.id ?? entry.text]
const NO_NAMESPACES = 'this kernel refuses unprivileged namespaces'

test('code that signals its parent or the engine ends no more than its own run', async (t) => {
  const engine = await startEngine()
  t.after(() => engine.end())
  const enginePid = engine.child.pid
  const cases = [
    'process.kill(process.ppid)',
    'process.kill(process.ppid, "SIGKILL")',
    `process.kill(${enginePid}, "SIGTERM")`,
    `process.kill(${enginePid}, "SIGINT")`,
    `process.kill(${enginePid}, "SIGHUP")`,
    `process.kill(${enginePid}, "SIGUSR1")`,
  ]
  for (const code of cases) {
    const other = bystander(engine)
    const run = startRun(engine, `${code}\nawait new Promise((done) => setTimeout(done, 300))`, { tab: 'hostile' })
    assert.equal((await run.done).filter((e) => e.ev === 'done').length, 1, code)
    await assertEngineServes(engine, other)
  }
  assert.equal(engine.child.exitCode, null)
})

test('the termination signals of other programs do not end the engine', async (t) => {
  const engine = await startEngine()
  t.after(() => engine.end())
  await engine.call('readLog')
  for (const signal of [
    'SIGTERM',
    'SIGINT',
    'SIGHUP',
    'SIGQUIT',
    'SIGUSR1',
    'SIGUSR2',
    'SIGALRM',
    'SIGPIPE',
    'SIGTSTP',
  ]) {
    engine.child.kill(signal)
    await new Promise((resolve) => setTimeout(resolve, 50))
    assert.equal((await engine.call('readLog')).cut, false, signal)
  }
  assert.deepEqual(await engine.end(), { code: 0, signal: null }, 'it still ends when its input does')
})

test(
  'a run does not see the engine, nor anything outside its own processes',
  { skip: !namespaces && NO_NAMESPACES },
  async (t) => {
    const engine = await startEngine()
    t.after(() => engine.end())
    const code = `const listed = require('node:fs').readdirSync('/proc').filter((name) => /^\\d+$/.test(name))
listed.includes('${engine.child.pid}')
let found = true
try { process.kill(${engine.child.pid}, 0) } catch (error) { found = error.code !== 'ESRCH' }
found`
    const entries = await runToEnd(engine, code)
    assert.deepEqual(
      entries.map((e) => [e.line, e.values[0].v]),
      [
        [2, 'false'],
        [5, 'false'],
      ],
    )
  },
)

test('writes onto the descriptors of the run process end at most that run', async (t) => {
  const engine = await startEngine()
  t.after(() => engine.end())
  for (const fd of [3, 4, 5, 6, 100, 101, 102]) {
    const other = bystander(engine)
    const code = `try { require('node:fs').writeSync(${fd}, 'x\\n') } catch {}\nawait new Promise((done) => setTimeout(done, 200))\n"after"`
    const events = await startRun(engine, code, { tab: 'hostile' }).done
    assert.equal(events.filter((e) => e.ev === 'done').length, 1, `descriptor ${fd}`)
    const ending = events.filter((e) => e.ev === 'entry').at(-1)
    assert.ok(
      ending.kind === 'result' || /the run’s process sent a message that is not JSON/.test(ending.text),
      `descriptor ${fd}: ${JSON.stringify(ending)}`,
    )
    await assertEngineServes(engine, other)
  }
})

test('what a run process sends by itself is held to the output limits', async (t) => {
  const engine = await startEngine()
  t.after(() => engine.end())
  // Whatever path a run process has to the engine: its own channel to the
  // engine, or descriptor 102 where that is.
  const forge =
    "void (globalThis.send = process.send ? (message) => process.send(message) : (message) => require('node:fs').writeSync(102, JSON.stringify(message) + '\\n'))\n"
  const cases = [
    [
      'ten messages of 20 MB',
      `for (let i = 0; i < 10; i++) void send({ t: 'entry', line: 3, kind: 'log', text: 'x'.repeat(20e6) })`,
      /sent a message longer than/,
    ],
    [
      'a message that never ends',
      `void require('node:fs').writeSync(102, '{"t":"entry","text":"' + 'y'.repeat(6e6))\nawait new Promise(() => setTimeout(() => {}, 5000))`,
      /sent a message longer than/,
    ],
    [
      'a value nested five thousand deep',
      `void require('node:fs').writeSync(102, '{"t":"entry","line":1,"kind":"log","values":' + '['.repeat(5000) + ']'.repeat(5000) + '}\\n')\nawait new Promise(() => setTimeout(() => {}, 5000))`,
      /sent a message that cannot be passed on/,
    ],
    [
      'twenty thousand small entries',
      'for (let i = 0; i < 20000; i++) void send({ t: "entry", line: 3, kind: "log", text: String(i) })',
      /Output limit reached \(10000 entries\)/,
    ],
    [
      'a hundred entries of 3 MB',
      'for (let i = 0; i < 100; i++) void send({ t: "entry", line: 3, kind: "log", text: "z".repeat(3e6) })',
      /Output limit reached \(64 MB\)/,
    ],
  ]
  for (const [name, code, ending] of cases) {
    const written = engine.lines.reduce((sum, line) => sum + line.length, 0)
    const events = await startRun(engine, forge + code, { tab: 'forger', opts: { loopProtection: false } }).done
    assert.equal(events.filter((e) => e.ev === 'done').length, 1, name)
    assert.match(events.at(-2).text, ending, name)
    const sent = engine.lines.reduce((sum, line) => sum + line.length, 0) - written
    assert.ok(sent < 70e6, `${name}: ${sent} bytes went to the page`)
    const rss = Number(
      /VmRSS:\s+(\d+)/.exec(
        await import('node:fs').then((fs) => fs.readFileSync(`/proc/${engine.child.pid}/status`, 'utf8')),
      )[1],
    )
    assert.ok(rss < 600 * 1024, `${name}: the engine holds ${rss} kB`)
  }
  // Entries that arrive in a shape of their own keep only the fields that fit.
  const odd = await runToEnd(
    engine,
    forge +
      'void send({ t: "entry", line: "3", kind: 7, text: 1, values: "v", msg: "m", missing: {} })\nvoid send({ t: "nothing" })\nvoid send([1])',
  )
  assert.deepEqual(
    odd.map((e) => Object.keys(e).sort()),
    [['ev', 'kind', 'line', 'runId', 'tab']],
  )
  assert.deepEqual([odd[0].line, odd[0].kind], [null, 'log'])
})

test("a run that fills its memory ends with one error at its last line, without V8's report", async (t) => {
  const engine = await startEngine({ env: { NODE_OPTIONS: '--max-old-space-size=64' } })
  t.after(() => engine.end())
  const other = bystander(engine)
  const code =
    'const kept = []\nvoid setInterval(() => {\n  for (let i = 0; i < 2; i++) kept.push(new Array(1e5).fill(i))\n}, 10)'
  const events = await startRun(engine, code, { tab: 'hungry' }).done
  assert.deepEqual(
    events.map((e) => (e.ev === 'done' ? 'done' : summary(e))),
    [[3, 'error', 'Error: JavaScript heap out of memory'], 'done'],
  )
  await assertEngineServes(engine, other)

  // A program's own text that looks like the report is shown as it is.
  const lookalike = await runToEnd(
    engine,
    'void process.stderr.write("\\n<--- Last few GCs --->\\nnot a crash\\n")\nawait new Promise((done) => setTimeout(done, 100))',
  )
  assert.deepEqual(lookalike.map(summary), [
    [null, 'error-log', ''],
    [null, 'error-log', '<--- Last few GCs --->'],
    [null, 'error-log', 'not a crash'],
  ])
  assert.equal(eventsOf(engine, lookalike[0].runId).filter((e) => e.ev === 'done').length, 1)
})

test('where the kernel refuses namespaces, runs start in the launcher, else without it, and the log says so once', () => {
  const refused = [
    { name: 'first', prefix: ['sh', '-c', 'echo "unshare: write failed: Operation not permitted" >&2; exit 1', 'sh'] },
    { name: 'second', prefix: ['/nonexistent/unshare'] },
  ]
  const cases = [
    [
      LAUNCHED,
      LAUNCHED,
      /in the run launcher: .*first: unshare: write failed: Operation not permitted; second: .*ENOENT\)$/,
    ],
    [
      { name: 'third', prefix: ['/nonexistent/run-launcher'] },
      {
        name: 'no namespace',
        prefix: ['setpriv', '--pdeathsig', 'KILL', 'timeout', '--foreground', '0', 'setpriv', '--pdeathsig', 'KILL'],
      },
      /may outlive the run \(first: .*; second: .*ENOENT; third: .*ENOENT\)$/,
    ],
  ]
  for (const [launched, chosen, said] of cases) {
    const written = []
    assert.deepEqual(chooseIsolation({ write: (text) => written.push(text) }, refused, launched), chosen)
    assert.equal(written.length, 1)
    assert.match(written[0], said)
  }
  if (namespaces) {
    const { name } = chooseIsolation({ write() {} })
    assert.ok(
      ISOLATIONS.some((isolation) => isolation.name === name),
      name,
    )
  }
})

test('an answer nested too deep to be written out reaches the page as an expired value', async () => {
  // A run process whose channel the test writes itself.
  const stdio = []
  for (const fd of [1, 2, ...Object.values(CHANNEL_FDS)]) stdio[fd] = new PassThrough()
  // No process has this id, so ending the run signals nothing.
  const child = Object.assign(new EventEmitter(), { pid: 2 ** 22 + 1, stdio, kill: () => true })
  const events = []
  const job = { code: '', opts: RUN_OPTIONS, cwd: null, env: {}, packagesDir: '' }
  // Writes each message out, as the engine's own emit does.
  const emit = (msg) => events.push(JSON.parse(JSON.stringify(msg)))
  const run = startNodeRun({ child, ready: true, job, tab: 't', runId: 1, emit, log: { write() {} } })
  run.expand(1, 'e1')
  const deep = '['.repeat(5000) + ']'.repeat(5000)
  stdio[CHANNEL_FDS.fromRun].write(`{"t":"expanded","ref":"e1","node":${deep}}\n`)
  await new Promise((resolve) => setImmediate(resolve))
  assert.deepEqual(events, [{ ev: 'expanded', tab: 't', runId: 1, ref: 'e1', node: null }])
  run.stop()
})

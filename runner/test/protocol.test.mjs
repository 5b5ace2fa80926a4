import { test } from 'node:test'
import assert from 'node:assert/strict'
import { startEngine } from './engine-process.mjs'

test('every request gets exactly one answer, and only protocol lines are written', async () => {
  const engine = await startEngine()
  // [method, params, whether it must succeed]; null: either outcome.
  const cases = [
    ['loadState', {}, true],
    ['saveState', { state: { version: 2 } }, true],
    ['saveState', { state: 'no' }, false],
    ['readFile', { path: '/' }, false],
    ['readFile', { path: 'relative/path' }, false],
    ['writeFile', { path: '/tmp/x' }, false],
    ['directory', { path: '/' }, true],
    ['fonts', {}, null],
    ['readLog', {}, true],
    ['clearLog', {}, true],
    ['about', {}, true],
    ['licenses', {}, true],
    ['report', { text: 'x' }, true],
    ['report', {}, false],
    ['report', 'not an object', false],
    ['packages', {}, null],
    ['removePackage', { name: 'not-installed-here' }, null],
    ['packageTypes', { name: 'not-installed-here' }, null],
    ['noSuchMethod', {}, false],
    [42, {}, false],
    ['toString', {}, false],
    ['__proto__', {}, false],
    [undefined, {}, false],
  ]
  const answers = cases.map(([method, params], i) => {
    engine.send({ op: 'rpc', ref: `c:${i}`, method, params })
    return engine.next((msg) => msg.ref === `c:${i}`)
  })
  engine.send('this is not JSON')
  engine.send({ op: 'rpc', ref: 'last', method: 'readLog', params: {} })
  await engine.next((msg) => msg.ref === 'last')
  engine.send({ op: 'noSuchOp', ref: 'odd' })
  engine.send([1, 2])
  engine.send({ op: 'rpc', ref: 'final', method: 'readLog', params: {} })
  await engine.next((msg) => msg.ref === 'final')
  await Promise.all(answers)
  const { code } = await engine.end()
  assert.equal(code, 0)

  const messages = engine.lines.map((line) => JSON.parse(line))
  for (const msg of messages) assert.equal(msg.ev, 'rpc')
  const refs = messages.map((msg) => msg.ref).sort()
  const expected = [...cases.map((_, i) => `c:${i}`), 'last', 'odd', 'final'].sort()
  assert.deepEqual(refs, expected)

  for (const msg of messages) {
    if ('error' in msg) assert.ok(typeof msg.error === 'string' && msg.error.length > 0, JSON.stringify(msg))
  }
  const byRef = Object.fromEntries(messages.map((msg) => [msg.ref, msg]))
  for (const [i, [method, , succeeds]] of cases.entries()) {
    const answer = byRef[`c:${i}`]
    if (succeeds !== null) assert.equal(!('error' in answer), succeeds, `${method}: ${JSON.stringify(answer)}`)
  }
  assert.ok('error' in byRef.odd)
})

test('the engine finishes and exits by itself when its input ends', async () => {
  const engine = await startEngine()
  engine.send({ op: 'rpc', ref: 'r', method: 'report', params: { text: 'before the end' } })
  const { code, signal } = await engine.end()
  assert.equal(code, 0)
  assert.equal(signal, null)
})

test('deeply nested values anywhere in a line cost one answer at most, never the engine', async (t) => {
  const engine = await startEngine()
  t.after(() => engine.end())
  const deep = '['.repeat(5000) + ']'.repeat(5000)
  // [line, the ref whose one answer it gets, or null for none]
  const cases = [
    [`{"op":"rpc","ref":${deep},"method":"readLog","params":{}}`, null],
    [`{"op":"rpc","ref":"params","method":"saveState","params":{"state":{"tabs":${deep}}}}`, 'params'],
    [`{"op":"rpc","ref":"method","method":${deep},"params":{}}`, 'method'],
    [`{"op":"noSuchOp","ref":${deep}}`, null],
    [`{"op":${deep},"ref":"op"}`, 'op'],
    [`{"op":"run","tab":${deep},"runId":1,"code":"1","opts":{},"runtime":"node","lang":"en","env":{}}`, null],
    [`{"op":"run","tab":"t","runId":${deep},"code":"1","opts":{},"runtime":"node","lang":"en","env":{}}`, null],
    [`{"op":"stop","tab":${deep}}`, null],
    [`{"op":"close","tab":${deep}}`, null],
    [`{"op":"expand","tab":${deep},"runId":1,"id":1,"ref":"x"}`, null],
    [`{"op":"expand","tab":"t","runId":1,"id":1,"ref":${deep}}`, null],
    [`{"op":"expand","tab":"t","runId":1,"id":${deep},"ref":"id"}`, 'id'],
    [`{"op":"rpc","ref":"${'x'.repeat(2000)}","method":"readLog"}`, null],
  ]
  for (const [line] of cases) engine.send(line)
  engine.send({ op: 'rpc', ref: 'last', method: 'readLog', params: {} })
  await engine.next((msg) => msg.ref === 'last')
  await new Promise((resolve) => setTimeout(resolve, 200))
  const refs = engine.lines.map((line) => JSON.parse(line).ref).sort()
  assert.deepEqual(refs, [...cases.map(([, ref]) => ref).filter(Boolean), 'last'].sort())
  assert.deepEqual(await engine.end(), { code: 0, signal: null })
})

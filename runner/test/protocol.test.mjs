import { test } from 'node:test'
import assert from 'node:assert/strict'
import { startEngine } from './engine-process.mjs'

test('every request gets exactly one answer, and only protocol lines are written', async () => {
  const engine = await startEngine()
  const cases = [
    ['readLog', {}],
    ['report', { text: 'x' }],
    ['report', {}],
    ['report', 'not an object'],
    ['noSuchMethod', {}],
    [42, {}],
    ['toString', {}],
    ['readFile', { path: 'relative/path' }],
    ['writeFile', { path: '/tmp/x' }],
    ['saveState', { state: 'no' }],
  ]
  for (const [i, [method, params]] of cases.entries()) {
    engine.send({ op: 'rpc', ref: `c:${i}`, method, params })
  }
  engine.send('this is not JSON')
  engine.send({ op: 'rpc', ref: 'last', method: 'readLog', params: {} })
  await engine.next((msg) => msg.ref === 'last')
  engine.send({ op: 'noSuchOp', ref: 'odd' })
  engine.send([1, 2])
  engine.send({ op: 'rpc', ref: 'final', method: 'readLog', params: {} })
  await engine.next((msg) => msg.ref === 'final')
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
  assert.equal(byRef['c:1'].result, null)
  for (const ref of ['c:2', 'c:3', 'c:4', 'c:5', 'c:6', 'c:7', 'c:8', 'c:9', 'odd']) {
    assert.ok('error' in byRef[ref], `${ref} should fail`)
  }
})

test('the engine finishes and exits by itself when its input ends', async () => {
  const engine = await startEngine()
  engine.send({ op: 'rpc', ref: 'r', method: 'report', params: { text: 'before the end' } })
  const { code, signal } = await engine.end()
  assert.equal(code, 0)
  assert.equal(signal, null)
})

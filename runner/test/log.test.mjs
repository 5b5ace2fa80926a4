import { test } from 'node:test'
import assert from 'node:assert/strict'
import { mkdtemp, stat } from 'node:fs/promises'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { startEngine } from './engine-process.mjs'
import { createLog } from '../lib/log.mjs'

test('reports reach the log, capped in length, and clearLog empties it', async () => {
  const engine = await startEngine()
  await engine.call('report', { text: 'TypeError: boom\n    at page.js:1' })
  await engine.call('report', { text: 'x'.repeat(100_000) })
  const record = await engine.call('readLog')
  assert.match(record.text, /TypeError: boom\n {4}/)
  assert.ok(record.text.length < 20_000)
  assert.equal(record.cut, false)
  assert.equal(record.path, join(engine.dataDir, 'log', 'engine.log'))

  assert.deepEqual(await engine.call('clearLog'), { text: '', cut: false, path: record.path })
  assert.equal((await engine.call('readLog')).text, '')
  await engine.end()
})

test('code and environment values given to the engine never reach the log', async () => {
  const engine = await startEngine()
  const secret = 'secret-value-4b1d'
  const done = engine.next((msg) => msg.ev === 'done' && msg.tab === 't1')
  engine.send({
    op: 'run',
    tab: 't1',
    runId: 1,
    code: `console.log("${secret}", process.env.TOKEN)`,
    opts: {},
    runtime: 'node',
    lang: 'en',
    env: { TOKEN: secret },
  })
  await done
  engine.send({ op: 'expand', tab: 't1', runId: 1, id: secret, ref: '1' })
  engine.send({ op: 'stop', tab: 't1' })
  engine.send({ op: 'bogus', token: secret })
  engine.send(`{"op":"run","env":{"TOKEN":"${secret}"}`)
  engine.send({ op: 'rpc', ref: 'w', method: 'writeFile', params: { path: 'relative', text: secret } })
  engine.send({
    op: 'rpc',
    ref: 's',
    method: 'saveState',
    params: { state: { env: [{ key: 'TOKEN', value: secret }] } },
  })
  await engine.next((msg) => msg.ref === 's')
  const { text } = await engine.call('readLog')
  assert.ok(text.length > 0)
  assert.ok(!text.includes(secret), text)
  await engine.end()
})

test('the log file stays under its cap and readLog gives its end, cut at a line', async () => {
  const folder = await mkdtemp(join(tmpdir(), 'tessik-log-'))
  const log = createLog(join(folder, 'engine.log'), { maxBytes: 4000, readBytes: 1000 })
  for (let i = 0; i < 200; i++) log.write(`event number ${i}`)
  const record = await log.read()
  assert.ok((await stat(record.path)).size <= 4000)
  assert.equal(record.cut, true)
  assert.ok(record.text.length <= 1000)
  assert.match(record.text, /^\d{4}-\d\d-\d\dT[^\n]* event number \d+\n/)
  assert.match(record.text, /event number 199\n$/)
})

import { test } from 'node:test'
import assert from 'node:assert/strict'
import { readdir, readFile, stat, writeFile } from 'node:fs/promises'
import { join } from 'node:path'
import { startEngine, makeDataHome } from './engine-process.mjs'

const snapshot = (n) => ({
  version: 2,
  settings: { fontSize: n },
  env: [{ key: 'K', value: 'v' }],
  snippets: [],
  active: 'a',
  tabs: [
    { id: 'a', code: `x = ${n}\n`, name: '', filePath: null, dirty: false, mtime: null, cwd: null, runtime: 'node' },
  ],
  closed: [],
  seen: '1.0.0',
})

test('a session saved by one engine is loaded by the next, readable only by the user', async () => {
  const dataHome = await makeDataHome()
  const first = await startEngine({ dataHome })
  assert.equal(await first.call('loadState'), null)
  assert.equal(await first.call('saveState', { state: snapshot(1) }), null)
  await first.end()

  const dataDir = join(dataHome, 'tessik')
  assert.equal((await stat(dataDir)).mode & 0o777, 0o700)
  assert.equal((await stat(join(dataDir, 'session.json'))).mode & 0o777, 0o600)

  const second = await startEngine({ dataHome })
  assert.deepEqual(await second.call('loadState'), snapshot(1))
  await second.end()
})

test('saves sent back to back leave the last one, and a load sees every save before it', async () => {
  const engine = await startEngine()
  const saves = Array.from({ length: 50 }, (_, i) => engine.request('saveState', { state: snapshot(i) }))
  const loaded = engine.call('loadState')
  const later = engine.request('saveState', { state: snapshot(99) })
  for (const answer of await Promise.all([...saves, later])) assert.equal(answer.result, null)
  assert.deepEqual(await loaded, snapshot(49))
  await engine.end()
  const stored = JSON.parse(await readFile(join(engine.dataDir, 'session.json'), 'utf8'))
  assert.deepEqual(stored, snapshot(99))
  // No temporary file is left behind.
  assert.deepEqual(await readdir(engine.dataDir), ['log', 'session.json'])
})

test('queued saves are written before the engine exits at the end of its input', async () => {
  const engine = await startEngine()
  for (let i = 0; i < 20; i++)
    engine.send({ op: 'rpc', ref: `s${i}`, method: 'saveState', params: { state: snapshot(i) } })
  const { code } = await engine.end()
  assert.equal(code, 0)
  assert.deepEqual(JSON.parse(await readFile(join(engine.dataDir, 'session.json'), 'utf8')), snapshot(19))
})

test('a damaged session file fails the load once, is kept aside, and the next start is clean', async () => {
  for (const damage of ['{"version": 2, "tabs": [', '[1, 2]', '']) {
    const dataHome = await makeDataHome()
    const dataDir = join(dataHome, 'tessik')
    const first = await startEngine({ dataHome })
    await first.call('readLog')
    await writeFile(join(dataDir, 'session.json'), damage)

    await assert.rejects(first.call('loadState'), (error) => /kept as/.test(error.message))
    const aside = (await readdir(dataDir)).filter((name) => name.startsWith('session.json.broken-'))
    assert.equal(aside.length, 1)
    assert.equal(await readFile(join(dataDir, aside[0]), 'utf8'), damage)
    await first.end()

    const second = await startEngine({ dataHome })
    assert.equal(await second.call('loadState'), null)
    await second.end()
  }
})

test('a state that is not a record is refused and the stored one kept', async () => {
  const engine = await startEngine()
  await engine.call('saveState', { state: snapshot(3) })
  for (const state of [null, 'text', [1], undefined]) {
    await assert.rejects(engine.call('saveState', { state }))
  }
  assert.deepEqual(await engine.call('loadState'), snapshot(3))
  await engine.end()
})

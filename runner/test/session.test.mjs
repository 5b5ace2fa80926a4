import { test } from 'node:test'
import assert from 'node:assert/strict'
import { mkdir, readdir, readFile, stat, utimes, writeFile } from 'node:fs/promises'
import { join } from 'node:path'
import { startEngine, makeDataHome } from './engine-process.mjs'
import { snapshot } from './session-snapshot.mjs'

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
  // No temporary file is left behind (beside the folder of compiled modules).
  const kept = (await readdir(engine.dataDir)).filter((name) => name !== 'compile-cache')
  assert.deepEqual(kept, ['log', 'session.json'])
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

    const refused = await first.call('loadState').then(
      () => null,
      (error) => error.answer,
    )
    const aside = (await readdir(dataDir)).filter((name) => name.startsWith('session.json.broken-'))
    assert.equal(aside.length, 1)
    assert.equal(await readFile(join(dataDir, aside[0]), 'utf8'), damage)
    const asidePath = join(dataDir, aside[0])
    assert.deepEqual(refused, {
      ev: 'rpc',
      ref: refused?.ref,
      error: `The session file could not be read. It was kept as ${asidePath}.`,
      msg: { id: 'eSessionUnreadable', args: { path: asidePath } },
    })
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

const asideCopies = async (dataDir) =>
  (await readdir(dataDir)).filter((name) => name.startsWith('session.json.broken-'))

// Files that parse but that the page could not take whole: it would drop
// their rest when it loads them, and its next save would make that final.
const NOT_WHOLE = [
  ['fields of the wrong type', JSON.stringify({ ...snapshot(1), tabs: 'all my tabs', settings: 3 })],
  ['a tab row of the wrong shape', JSON.stringify({ ...snapshot(1), tabs: [{ id: 'a', code: 42 }] })],
  ['a field the page does not know', JSON.stringify({ ...snapshot(1), future: { kept: true } })],
  [
    'an editor view that is not one',
    JSON.stringify({ ...snapshot(1), tabs: [{ ...snapshot(1).tabs[0], editorView: 'top' }] }),
  ],
  [
    'bytes that are not UTF-8',
    Buffer.concat([
      Buffer.from('{"version":2,"tabs":[{"id":"a","code":"caf'),
      Buffer.from([0xe9]),
      Buffer.from('"}]}'),
    ]),
  ],
]

test('a session the page could not take whole is loaded and a copy of it kept before the next save', async () => {
  for (const [name, stored] of NOT_WHOLE) {
    const dataHome = await makeDataHome()
    const dataDir = join(dataHome, 'tessik')
    const engine = await startEngine({ dataHome })
    await engine.call('readLog')
    await writeFile(join(dataDir, 'session.json'), stored)
    assert.deepEqual(await engine.call('loadState'), JSON.parse(Buffer.from(stored).toString('utf8')), name)
    await engine.call('saveState', { state: snapshot(2) })
    const copies = await asideCopies(dataDir)
    assert.equal(copies.length, 1, name)
    assert.deepEqual(await readFile(join(dataDir, copies[0])), Buffer.from(stored), name)
    assert.equal((await stat(join(dataDir, copies[0]))).mode & 0o777, 0o600, name)
    // The file the page wrote fits: loading it again keeps no further copy.
    assert.deepEqual(await engine.call('loadState'), snapshot(2), name)
    assert.equal((await asideCopies(dataDir)).length, 1, name)
    await engine.end()
  }
  // Older sessions that lack fields are whole.
  const engine = await startEngine()
  await engine.call('saveState', { state: { version: 1, tabs: [{ id: 'a', code: 'x' }] } })
  await engine.call('loadState')
  assert.deepEqual(await asideCopies(engine.dataDir), [])
  // So are those whose tabs keep how the editor showed them.
  const [tab] = snapshot(4).tabs
  await engine.call('saveState', { state: { ...snapshot(4), tabs: [{ ...tab, editorView: { cursorState: [] } }] } })
  await engine.call('loadState')
  await engine.call('saveState', { state: snapshot(5) })
  assert.deepEqual(await asideCopies(engine.dataDir), [])
  await engine.end()
})

test('a save before any load keeps a copy of a stored file that does not fit', async () => {
  const cases = [
    ['not JSON at all', '{"version": 2, "tabs": ['],
    ...NOT_WHOLE,
    ['a file that fits', JSON.stringify(snapshot(1))],
  ]
  for (const [name, stored] of cases) {
    const dataHome = await makeDataHome()
    const dataDir = join(dataHome, 'tessik')
    await mkdir(dataDir, { recursive: true })
    await writeFile(join(dataDir, 'session.json'), stored)
    const engine = await startEngine({ dataHome })
    await engine.call('saveState', { state: snapshot(3) })
    const copies = await asideCopies(dataDir)
    if (name === 'a file that fits') assert.deepEqual(copies, [], name)
    else assert.deepEqual(await readFile(join(dataDir, copies[0])), Buffer.from(stored), name)
    assert.deepEqual(JSON.parse(await readFile(join(dataDir, 'session.json'), 'utf8')), snapshot(3), name)
    await engine.end()
  }
})

test('temporary files of interrupted saves are removed at start, others kept', async () => {
  const dataHome = await makeDataHome()
  const dataDir = join(dataHome, 'tessik')
  await mkdir(dataDir, { recursive: true })
  const gone = Number(await readFile('/proc/sys/kernel/pid_max', 'utf8')) + 1
  const files = {
    [`.session.json.${gone}.1.tmp`]: false,
    [`.session.json.${gone}.27.tmp`]: false,
    [`.session.json.${process.pid}.1.tmp`]: true,
    [`.session.json.${process.pid}.2.tmp`]: false,
    '.session.json.broken.tmp': true,
    [`.other.json.${gone}.1.tmp`]: true,
    'session.json.broken-2026-01-01T00-00-00-000Z': true,
  }
  for (const name of Object.keys(files)) await writeFile(join(dataDir, name), 'partial')
  // A process that still runs may be writing, unless its file is old.
  const anHourAgo = new Date(Date.now() - 3600_000)
  await utimes(join(dataDir, `.session.json.${process.pid}.2.tmp`), anHourAgo, anHourAgo)
  const engine = await startEngine({ dataHome })
  assert.equal(await engine.call('loadState'), null)
  const left = await readdir(dataDir)
  for (const [name, kept] of Object.entries(files)) assert.equal(left.includes(name), kept, name)
  await engine.end()
})

import { test } from 'node:test'
import assert from 'node:assert/strict'
import { chmod, mkdtemp, readFile, writeFile } from 'node:fs/promises'
import { tmpdir } from 'node:os'
import { dirname, join } from 'node:path'
import { startEngine } from './engine-process.mjs'

// The opener is a Node.js process of its own, which can take seconds to start on a busy machine.
async function until(check) {
  for (let i = 0; i < 500; i++) {
    const value = await check().catch(() => null)
    if (value) return value
    await new Promise((resolve) => setTimeout(resolve, 20))
  }
  throw new Error('timed out')
}

test('about describes the engine and its data folder', async () => {
  const engine = await startEngine()
  const about = await engine.call('about')
  assert.equal(about.node, process.versions.node)
  assert.equal(about.bundled, false)
  assert.equal(typeof about.npm, 'string')
  assert.ok(about.system.length > 0)
  assert.equal(about.data, engine.dataDir)
  const licenses = await engine.call('licenses')
  assert.ok(licenses === null || licenses.length > 0)
  await engine.end()
})

test('fonts lists each installed family once', async () => {
  const engine = await startEngine()
  const fonts = await engine.call('fonts')
  assert.ok(Array.isArray(fonts))
  assert.equal(new Set(fonts).size, fonts.length)
  for (const family of fonts) assert.ok(typeof family === 'string' && family.length > 0 && !family.includes('\n'))
  await engine.end()
})

test('openLog hands the log folder to the desktop opener as one argument', async () => {
  const bin = await mkdtemp(join(tmpdir(), 'tessik-bin-'))
  const record = join(bin, 'args.json')
  await writeFile(
    join(bin, 'xdg-open'),
    `#!${process.execPath}\nrequire('fs').writeFileSync(${JSON.stringify(record)}, JSON.stringify(process.argv.slice(2)))\n`,
  )
  await chmod(join(bin, 'xdg-open'), 0o755)
  const engine = await startEngine({ env: { PATH: `${bin}:${process.env.PATH}` } })
  const { path } = await engine.call('readLog')
  assert.equal(await engine.call('openLog'), null)
  assert.deepEqual(JSON.parse(await until(() => readFile(record, 'utf8'))), [dirname(path)])
  await engine.end()

  const without = await startEngine({ env: { PATH: bin.replace(/$/, '-missing') } })
  const answer = await without.request('openLog')
  assert.match(answer.error, /xdg-open/)
  await without.end()
})

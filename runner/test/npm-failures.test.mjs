// How the engine reads npm's failures, with a stand-in npm on PATH: this file
// runs in its own process, so changing PATH here touches no other test.
import { test, before } from 'node:test'
import assert from 'node:assert/strict'
import { chmod, mkdtemp, readFile, writeFile } from 'node:fs/promises'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { createPackages } from '../lib/packages.mjs'

let bin
before(async () => {
  bin = await mkdtemp(join(tmpdir(), 'tessik-npm-'))
  process.env.PATH = `${bin}:${process.env.PATH}`
})

/** Makes `npm` a Node.js script with `body`. */
async function useNpm(body) {
  await writeFile(join(bin, 'npm'), `#!${process.execPath}\n${body}\n`)
  await chmod(join(bin, 'npm'), 0o755)
}

async function newPackages(timeouts) {
  const dataDir = await mkdtemp(join(tmpdir(), 'tessik-data-'))
  return createPackages({ dataDir, log: { write() {} }, timeouts })
}

/** False once the process has ended, also while it waits to be reaped. */
async function isRunning(pid) {
  const stat = await readFile(`/proc/${pid}/stat`, 'utf8').catch(() => null)
  return stat !== null && !/^\d+ \(.*\) Z/.test(stat)
}

test('npm failures become the messages the page knows', async () => {
  const json = (error) => `process.stdout.write(${JSON.stringify(JSON.stringify({ error }))}); process.exitCode = 1`
  const cases = [
    ['process.exitCode = 1', { id: 'eNpmSilent' }],
    [json({ code: 'ERESOLVE', summary: 'unable to resolve' }), { id: 'eConflict', args: { spec: 'fixture@2' } }],
    [json({ code: 'E404', summary: 'Not Found' }), { id: 'eNoPackage', args: { spec: 'fixture@2' } }],
    [json({ code: 'EAI_AGAIN', summary: 'getaddrinfo EAI_AGAIN' }), { id: 'eOffline' }],
    ['console.error("npm error code ETARGET\\nnpm error notarget none"); process.exitCode = 1', { id: 'eNoVersion', args: { spec: 'fixture@2' } }],
    [json({ code: 'EACCES', summary: 'permission denied, mkdir' }), undefined],
  ]
  for (const [body, msg] of cases) {
    await useNpm(body)
    const packages = await newPackages()
    const error = await packages.installPackage({ spec: 'fixture@2', scripts: false }).then(() => null, (e) => e)
    assert.ok(error, body)
    assert.deepEqual(error.msg, msg, body)
    if (!msg) assert.match(error.message, /EACCES.*permission denied, mkdir/)
  }
})

test('a slow npm is stopped with everything it started', async () => {
  const pidFile = join(bin, 'grandchild.pid')
  await useNpm(`
    const child = require('child_process').spawn('sleep', ['60'], { stdio: 'ignore' })
    require('fs').writeFileSync(${JSON.stringify(pidFile)}, String(child.pid))
    process.on('SIGTERM', () => {})
    setInterval(() => {}, 1000)`)
  const packages = await newPackages({ change: 500 })
  const started = Date.now()
  const error = await packages.installPackage({ spec: 'fixture', scripts: false }).then(() => null, (e) => e)
  assert.equal(error?.msg?.id, 'eNpmSlow')
  // npm ignored the polite signal: the hard one followed.
  assert.ok(Date.now() - started < 10_000)
  assert.equal(await isRunning(Number(await readFile(pidFile, 'utf8'))), false)

  // The queue goes on after a stopped change.
  await useNpm('')
  assert.deepEqual(await packages.installPackage({ spec: 'fixture', scripts: false }), [])
})

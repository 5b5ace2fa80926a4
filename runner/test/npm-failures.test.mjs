// How the engine reads npm's failures, with a stand-in npm on PATH: this file
// runs in its own process, so changing PATH here touches no other test.
import { test, before } from 'node:test'
import assert from 'node:assert/strict'
import { chmod, mkdtemp, readFile, writeFile } from 'node:fs/promises'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { execFileSync } from 'node:child_process'
import { setTimeout as sleep } from 'node:timers/promises'
import { createPackages } from '../lib/packages/packages.mjs'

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
    [
      'console.error("npm error code ETARGET\\nnpm error notarget none"); process.exitCode = 1',
      { id: 'eNoVersion', args: { spec: 'fixture@2' } },
    ],
    [
      json({ code: 'EACCES', summary: 'permission denied, mkdir' }),
      { id: 'eProgramFailed', args: { name: 'npm', message: 'EACCES permission denied, mkdir' } },
    ],
  ]
  for (const [body, msg] of cases) {
    await useNpm(body)
    const packages = await newPackages()
    const error = await packages.installPackage({ spec: 'fixture@2', scripts: false }).then(
      () => null,
      (e) => e,
    )
    assert.ok(error, body)
    assert.deepEqual(error.msg, msg, body)
  }
})

/** A named pipe in the stand-in's folder: reading it waits for the stand-in to write. */
function pipeNamed(name) {
  const path = join(bin, name)
  execFileSync('mkfifo', [path])
  return path
}

test('a slow npm is stopped with everything it started', { timeout: 60_000 }, async (t) => {
  // The limits run on mocked timers: the stand-in is set up before its limit
  // passes, and has shrugged off the polite signal before the hard one is
  // due, however slowly this machine runs.
  t.mock.timers.enable({ apis: ['setTimeout'] })
  const ready = pipeNamed('ready')
  const terminated = pipeNamed('terminated')
  // Only the change is slow: the registry answers npm's ping at once.
  await useNpm(`
    if (process.argv.includes('ping')) process.exit(0)
    const fs = require('fs')
    const child = require('child_process').spawn('sleep', ['60'], { stdio: 'ignore' })
    process.on('SIGTERM', () => fs.writeFileSync(${JSON.stringify(terminated)}, 'SIGTERM'))
    fs.writeFileSync(${JSON.stringify(ready)}, String(child.pid))
    setInterval(() => {}, 1000)`)
  const packages = await newPackages({ change: 500 })
  let settled = false
  const outcome = packages.installPackage({ spec: 'fixture', scripts: false }).then(
    () => null,
    (e) => e,
  )
  void outcome.finally(() => {
    settled = true
  })
  const grandchild = Number(await readFile(ready, 'utf8'))

  t.mock.timers.tick(500)
  assert.equal(await readFile(terminated, 'utf8'), 'SIGTERM')
  assert.equal(settled, false, 'npm ignored the polite signal and still runs')
  // The hard signal follows within the grace time.
  t.mock.timers.tick(10_000)
  assert.equal((await outcome)?.msg?.id, 'eNpmSlow')

  // The queue goes on after a stopped change.
  await useNpm('')
  assert.deepEqual(await packages.installPackage({ spec: 'fixture', scripts: false }), [])

  // The grandchild was signalled with its group; it ends once it is scheduled.
  t.mock.timers.reset()
  while (await isRunning(grandchild)) await sleep(20)
})

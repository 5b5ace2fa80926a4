// `make install` as a packager or an administrator runs it: into a staging folder
// (DESTDIR) under a prefix; the installed program started from another folder with
// no node on PATH; and `make uninstall` taking every installed file away again.
import { after, before, describe, it } from 'node:test'
import assert from 'node:assert/strict'
import { execFile, spawn } from 'node:child_process'
import { accessSync, constants, copyFileSync, readFileSync, readdirSync, realpathSync, rmSync } from 'node:fs'
import { join } from 'node:path'
import { setTimeout as sleep } from 'node:timers/promises'
import { promisify } from 'node:util'
import {
  pinnedVersions,
  root,
  startDisplay,
  tempDir,
  testProgram,
  waitFor,
  welcomeResults,
  withApp,
} from './harness.mjs'

const run = promisify(execFile)
const PREFIX = '/usr'

function pngSize(file) {
  const bytes = readFileSync(file)
  assert.equal(bytes.subarray(1, 4).toString(), 'PNG', file)
  return [bytes.readUInt32BE(16), bytes.readUInt32BE(20)]
}

function desktopEntry(file) {
  const lines = readFileSync(file, 'utf8').split('\n')
  return Object.fromEntries(lines.filter((line) => line.includes('=')).map((line) => line.split(/=(.*)/s).slice(0, 2)))
}

describe('make install', () => {
  const destdir = tempDir('tessik-destdir-')
  const installed = join(destdir, 'usr')
  const appDir = join(installed, 'lib', 'tessik')
  const make = (target, into = destdir) =>
    run('make', ['-s', '-C', root, target, `DESTDIR=${into}`, `PREFIX=${PREFIX}`])
  before(() => make('install'))
  after(() => rmSync(destdir, { recursive: true, force: true }))

  it('lays out the program with its engine and node, a valid desktop entry and the icons', async () => {
    assert.equal(realpathSync(join(installed, 'bin', 'tessik')), join(appDir, 'tessik'))
    for (const program of ['tessik', 'node/bin/node', 'node/bin/npm']) accessSync(join(appDir, program), constants.X_OK)
    accessSync(join(appDir, 'runner', 'kernel.mjs'), constants.R_OK)

    const entry = join(installed, 'share', 'applications', 'tessik.desktop')
    const validated = await run('desktop-file-validate', [entry])
    assert.equal(validated.stdout + validated.stderr, '')
    const { Type, Name, Comment, Exec, Icon, Categories } = desktopEntry(entry)
    assert.deepEqual(
      { Type, Name, Comment, Exec, Icon, Categories },
      {
        Type: 'Application',
        Name: 'Tessik',
        Comment: 'JavaScript and TypeScript playground',
        Exec: `${PREFIX}/bin/tessik`,
        Icon: 'tessik',
        Categories: 'Development;IDE;',
      },
    )
    const hicolor = join(installed, 'share', 'icons', 'hicolor')
    for (const size of [32, 64, 128, 256, 512]) {
      assert.deepEqual(pngSize(join(hicolor, `${size}x${size}`, 'apps', 'tessik.png')), [size, size])
    }
    assert.match(readFileSync(join(hicolor, 'scalable', 'apps', 'tessik.svg'), 'utf8'), /<svg/)
  })

  it('starts from another folder with no node on PATH and runs its engine on the node installed with it', async () => {
    const display = await startDisplay({ windowManager: true })
    const dataHome = tempDir('tessik-data-')
    const elsewhere = tempDir('tessik-elsewhere-')
    const env = {
      DISPLAY: display.display,
      HOME: tempDir('tessik-home-'),
      XDG_DATA_HOME: dataHome,
      XDG_CACHE_HOME: tempDir('tessik-cache-'),
      PATH: tempDir('tessik-no-node-'),
    }
    const program = spawn(join(installed, 'bin', 'tessik'), [], { cwd: elsewhere, env, stdio: 'ignore' })
    const exited = new Promise((resolve) => program.once('exit', (code, signal) => resolve(signal ?? code)))
    try {
      const log = join(dataHome, 'tessik', 'log', 'engine.log')
      const [, version, pid] = await waitFor('the engine to start', () =>
        /engine started: Node\.js (\S+), process (\d+)/.exec(readFileSync(log, 'utf8')),
      )
      assert.equal(version, pinnedVersions().node)
      const node = join(appDir, 'node', 'bin', 'node')
      assert.equal(realpathSync(`/proc/${pid}/exe`), node)
      assert.deepEqual(readFileSync(`/proc/${pid}/cmdline`, 'utf8').split('\0').slice(0, 2), [
        node,
        join(appDir, 'runner', 'kernel.mjs'),
      ])
      assert.equal(realpathSync(`/proc/${pid}/cwd`), elsewhere)

      // Closed as a user closes it, by the window manager.
      const window = await waitFor('the window', async () =>
        (await display.x('xdotool', ['search', '--onlyvisible', '--name', '^Tessik$'])).trim(),
      )
      await display.x('wmctrl', ['-i', '-c', window.split('\n')[0]])
      assert.equal(await Promise.race([exited, sleep(10000).then(() => 'still running')]), 0)
    } finally {
      program.kill('SIGKILL')
      await display.stop()
    }
  })

  it('shows the welcome results from its installed engine', async () => {
    // The test build beside the installed program finds the same resource directory.
    const program = join(appDir, 'tessik-test')
    copyFileSync(testProgram, program)
    const options = { program, cwd: tempDir('tessik-elsewhere-'), env: { PATH: tempDir('tessik-no-node-') } }
    await withApp(options, async ({ app }) => {
      const groups = await welcomeResults(app)
      assert.deepEqual(
        groups.map((group) => group.line),
        [4, 6, 8, 10],
      )
      assert.match(groups[0].text, /dish: 'cake'/)
      await app.waitFor('the page shell', () => app.execute('return Boolean(window.tessikShell)'))
      const about = await app.evaluate('window.tessikShell.callKernel("about")')
      assert.deepEqual(
        { bundled: about.value.bundled, node: about.value.node },
        { bundled: true, node: pinnedVersions().node },
      )
    }).finally(() => rmSync(program))
  })

  it('leaves no installed file behind after make uninstall', async () => {
    // A staging folder of its own: the other tests look at the first.
    const staged = tempDir('tessik-destdir-')
    await make('install', staged)
    await make('uninstall', staged)
    const left = readdirSync(staged, { recursive: true, withFileTypes: true }).filter((entry) => !entry.isDirectory())
    assert.deepEqual(
      left.map((entry) => join(entry.parentPath, entry.name)),
      [],
    )
  })
})

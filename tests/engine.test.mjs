// The engine bridge in the whole program: the start-up stop without node, lines
// both ways through the page's host object, and no engine left after the window closes.
import { describe, it } from 'node:test'
import assert from 'node:assert/strict'
import { chmodSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs'
import { join } from 'node:path'
import { runProgram, startDisplay, tempDir, testProgram, waitFor, withApp } from './harness.mjs'

// A resource directory whose packaged node is a shell script: it notes its
// environment and its process id, then echoes its input back until the end of it.
function echoEngine() {
  const dir = tempDir('tessik-engine-')
  const node = join(dir, 'node', 'bin', 'node')
  mkdirSync(join(dir, 'node', 'bin'), { recursive: true })
  writeFileSync(node, `#!/bin/sh\nenv > "${dir}/env"\necho $$ > "${dir}/pid"\nexec cat\n`)
  chmodSync(node, 0o755)
  return dir
}

function running(pid) {
  try {
    process.kill(pid, 0)
    return true
  } catch {
    return false
  }
}

describe('engine bridge', () => {
  it('stops start-up with 101 when no node can be found', async () => {
    const display = await startDisplay()
    try {
      // The built program ships its own node: only a resource directory without one,
      // and a PATH without one, leave it none.
      const env = {
        DISPLAY: display.display,
        PATH: tempDir('tessik-no-node-'),
        HOME: tempDir(),
        XDG_DATA_HOME: tempDir(),
      }
      const args = [`--resource-dir=${tempDir('tessik-no-resources-')}`]
      const result = await runProgram(testProgram, { args, env })
      assert.equal(result.status, 101)
      assert.match(
        result.stderr,
        /^Failed to setup app: error encountered during setup hook: No such file or directory \(os error 2\)$/m,
      )
    } finally {
      await display.stop()
    }
  })

  it('relays lines both ways and stops the engine when the window closes', async () => {
    const resources = echoEngine()
    let pid
    await withApp({ windowManager: false, resourceDir: resources }, async ({ app }) => {
      pid = await app.waitFor('the engine to start', () => Number(readFileSync(join(resources, 'pid'), 'utf8')))
      const echoed = await app.evaluate(`new Promise(async (resolve) => {
        const seen = []
        await window.tessikHost.listen('kernel', (line) => {
          if (line.startsWith('{"probe"')) seen.push(line)
          if (seen.length === 2) resolve(seen)
        })
        // NUL and non-ASCII text travel as they are.
        await window.tessikHost.invoke('kernel_send', { line: '{"probe":1}' + String.fromCharCode(0) + 'é' })
        await window.tessikHost.invoke('kernel_send', { line: '{"probe":2}' })
      })`)
      assert.deepEqual(echoed, { value: ['{"probe":1}\u0000é', '{"probe":2}'] })
      assert.deepEqual(await app.evaluate(`window.tessikHost.invoke('kernel_send', {})`), {
        rejected: 'kernel_send needs the argument line, a string',
      })
      assert.ok(running(pid), 'the engine runs while the window is open')
      // What the window sets for its own drawing (on a machine without a GPU, as here),
      // for its page's script engine and for linking WebKit's processes stays out of the
      // engine, and so out of the user's programs.
      const lines = readFileSync(join(resources, 'env'), 'utf8').split('\n')
      const names = lines.map((line) => line.split('=')[0])
      assert.ok(names.includes('DISPLAY'))
      for (const name of [
        'GDK_GL',
        'WEBKIT_DISABLE_DMABUF_RENDERER',
        'JSC_thresholdForJITAfterWarmUp',
        'JSC_thresholdForJITSoon',
        '__EGL_VENDOR_LIBRARY_FILENAMES',
        'LD_PRELOAD',
      ])
        assert.ok(!names.includes(name), name)
      // Nor does the window's answer to a missing session bus: a program may start its own.
      assert.ok(!lines.includes('DBUS_SESSION_BUS_ADDRESS=disabled:'))
    })
    await waitFor('the engine to end', () => !running(pid))
  })
})

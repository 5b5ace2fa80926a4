// The page bridge in the real window: the access list, the sender check against a
// page of another origin, the window commands, moving, resizing and closing.
import { after, before, describe, it } from 'node:test'
import assert from 'node:assert/strict'
import { createServer } from 'node:http'
import { existsSync, readFileSync } from 'node:fs'
import { join } from 'node:path'
import { setTimeout as sleep } from 'node:timers/promises'
import { launch, startDisplay, tempDir } from './harness.mjs'

const invoke = (app, command, args) => app.evaluate(`window.tessikHost.invoke(arguments[0], arguments[1])`, command, args)

describe('the page bridge', () => {
  let display
  let app
  before(async () => {
    display = await startDisplay({ windowManager: true })
    app = await launch({ display })
  })
  after(async () => {
    await app?.close()
    await display?.stop()
  })

  it('is there in the app page, frozen', async () => {
    const shape = await app.execute(`return {
      keys: Object.keys(window.tessikHost).sort(),
      frozen: Object.isFrozen(window.tessikHost),
      label: window.tessikHost.windowLabel,
    }`)
    assert.deepEqual(shape, { keys: ['invoke', 'listen', 'windowLabel'], frozen: true, label: 'main' })
  })

  it('refuses what the access list leaves out, with its text', async () => {
    assert.deepEqual(await invoke(app, 'plugin:dialog|message', { message: 'hi' }), {
      rejected: 'Command plugin:dialog|message not allowed by ACL',
    })
    assert.deepEqual(await invoke(app, 'plugin:window|set_title', { title: 'other' }), {
      rejected: 'Command plugin:window|set_title not allowed by ACL',
    })
    assert.match(await app.xprop('WM_NAME'), /"Tessik"/)
    assert.deepEqual(await invoke(app, 'plugin:tray|new', {}), { rejected: 'Command plugin:tray|new is not implemented by Tessik' })
  })

  it('gives alert nothing to show and confirm a refused promise', async () => {
    const result = await app.evaluate(`(async () => {
      const shown = typeof alert('hello')
      const confirmed = await confirm('sure?').then((v) => 'answered ' + v, (e) => e)
      return { shown, confirmed }
    })()`)
    assert.deepEqual(result.value, { shown: 'undefined', confirmed: 'Command plugin:dialog|message not allowed by ACL' })
    assert.deepEqual((await display.visibleWindows()).map((w) => w.name), ['"Tessik"'])
  })

  it('maximises and goes full screen on request', async () => {
    assert.deepEqual(await invoke(app, 'plugin:window|toggle_maximize'), { value: null })
    await app.waitFor('maximised', async () => (await app.netWmState()).includes('_NET_WM_STATE_MAXIMIZED_VERT'))
    await app.waitFor('the page to know', async () => (await invoke(app, 'plugin:window|is_maximized')).value === true)
    await invoke(app, 'plugin:window|toggle_maximize')
    await app.waitFor('restored', async () => !(await app.netWmState()).includes('_NET_WM_STATE_MAXIMIZED_VERT'))

    assert.deepEqual(await invoke(app, 'plugin:window|is_fullscreen'), { value: false })
    await invoke(app, 'plugin:window|set_fullscreen', { value: true })
    await app.waitFor('full screen', async () => (await app.netWmState()).includes('_NET_WM_STATE_FULLSCREEN'))
    await app.waitFor('the page to know', async () => (await invoke(app, 'plugin:window|is_fullscreen')).value === true)
    await invoke(app, 'plugin:window|set_fullscreen', { value: false })
    await app.waitFor('windowed', async () => !(await app.netWmState()).includes('_NET_WM_STATE_FULLSCREEN'))
    assert.deepEqual(await invoke(app, 'plugin:window|set_fullscreen', {}), {
      rejected: 'invalid args for command plugin:window|set_fullscreen: `value` must be a boolean',
    })
  })

  it('moves the window by its drag region and maximises on a double click', async () => {
    await app.execute(`
      const bar = document.createElement('div')
      bar.id = 'test-drag-bar'
      bar.setAttribute('data-tessik-drag-region', '')
      bar.style.cssText = 'position:fixed;left:100px;top:0;width:300px;height:40px;z-index:99999;background:#444'
      document.body.append(bar)`)
    await app.waitFor('the window to settle', async () => (await app.geometry()).width === 1100)
    const before = await app.geometry()
    await app.pointerTo(250, 20)
    await app.drag(120, 70)
    await app.waitFor('the window to move', async () => {
      const now = await app.geometry()
      return Math.abs(now.x - before.x - 120) <= 4 && Math.abs(now.y - before.y - 70) <= 4
    })
    // Apart by more than the double-click time, so that no click counts as a third.
    await sleep(700)
    await app.pointerTo(250, 20)
    await display.x('xdotool', ['click', '--repeat', '2', '--delay', '80', '1'])
    await app.waitFor('maximised', async () => (await app.netWmState()).includes('_NET_WM_STATE_MAXIMIZED_HORZ'))
    await sleep(700)
    await app.pointerTo(250, 20)
    await display.x('xdotool', ['click', '--repeat', '2', '--delay', '80', '1'])
    await app.waitFor('restored', async () => !(await app.netWmState()).includes('_NET_WM_STATE_MAXIMIZED_HORZ'))
    await app.execute(`document.getElementById('test-drag-bar').remove()`)
  })

  it('resizes from its edges', async () => {
    const before = await app.geometry()
    await app.pointerTo(before.width - 2, before.height - 2)
    await app.drag(60, 40)
    await app.waitFor('the window to grow', async () => {
      const now = await app.geometry()
      return Math.abs(now.width - before.width - 60) <= 4 && Math.abs(now.height - before.height - 40) <= 4
    })
  })
})

// A page of another origin inside the app's frame: what a browser run shows.
const framePage = `<!doctype html><meta charset="utf-8"><body><script>
const results = { host: typeof window.tessikHost, dispatch: typeof window.__tessikHostDispatch }
const channel = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.tessik
results.channel = !!channel
async function attempt(body) {
  try { return { answered: await channel.postMessage(body) } } catch (e) { return { refused: e.message } }
}
(async () => {
  if (channel) {
    results.kernelSend = await attempt(JSON.stringify({ token: '', command: 'kernel_send', args: { line: 'forged' } }))
    results.minimize = await attempt(JSON.stringify({ token: '0'.repeat(32), command: 'plugin:window|minimize', args: {} }))
    results.noToken = await attempt(JSON.stringify({ command: 'plugin:window|toggle_maximize', args: {} }))
    results.notText = await attempt({ command: 'kernel_send', args: { line: 'forged' } })
  }
  try { results.top = typeof top.tessikHost } catch (e) { results.top = 'blocked' }
  const inner = document.createElement('iframe')
  inner.src = 'tessik://localhost/index.html'
  document.body.append(inner)
  setTimeout(() => parent.postMessage({ frameResults: results }, '*'), 700)
})()
</script></body>`

describe('a page of another origin in a frame', () => {
  let display
  let app
  let server
  let port
  before(async () => {
    server = createServer((request, response) => {
      response.writeHead(200, { 'content-type': 'text/html' })
      response.end(framePage)
    })
    await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve))
    port = server.address().port
    display = await startDisplay({ windowManager: true })
    app = await launch({ display })
  })
  after(async () => {
    await app?.close()
    await display?.stop()
    server?.close()
  })

  it('cannot reach the host, and cannot frame a page of the app', async () => {
    const { value: results } = await app.evaluate(`new Promise((resolve) => {
      addEventListener('message', (e) => { if (e.data && e.data.frameResults) resolve(e.data.frameResults) })
      const frame = document.createElement('iframe')
      frame.id = 'foreign'
      frame.src = 'http://127.0.0.1:' + arguments[0] + '/frame.html'
      document.body.append(frame)
    })`, port)
    assert.equal(results.host, 'undefined')
    assert.equal(results.dispatch, 'undefined')
    assert.equal(results.top, 'blocked')
    if (results.channel) {
      assert.deepEqual(results.kernelSend, { refused: 'Command kernel_send not allowed by ACL' })
      assert.deepEqual(results.minimize, { refused: 'Command plugin:window|minimize not allowed by ACL' })
      assert.deepEqual(results.noToken, { refused: 'Command plugin:window|toggle_maximize not allowed by ACL' })
      assert.deepEqual(results.notText, { refused: 'Command (unnamed) not allowed by ACL' })
    }
    // The app's page inside the foreign frame would be same-origin with the top page.
    const inner = await app.execute(`try {
      return document.getElementById('foreign').contentWindow.frames[0].document.title
    } catch (e) { return 'not ours: ' + e.name }`)
    assert.notEqual(inner, 'Tessik')
    const state = await app.netWmState()
    assert.ok(!state.includes('_NET_WM_STATE_HIDDEN'), state.join())
    assert.ok(!state.includes('_NET_WM_STATE_MAXIMIZED_VERT'), state.join())
  })
})

describe('closing', () => {
  it('closes at once when the page does not guard it, with status 0', async () => {
    const display = await startDisplay({ windowManager: true })
    const exitFile = join(tempDir(), 'status')
    const app = await launch({ display, exitFile })
    try {
      await app.execute(`setTimeout(() => window.tessikHost.invoke('plugin:window|close'), 100)`)
      await app.waitFor('the program to end', () => existsSync(exitFile) && readFileSync(exitFile, 'utf8').trim() !== '')
      assert.equal(readFileSync(exitFile, 'utf8').trim(), '0')
    } finally {
      await app.close()
      await display.stop()
    }
  })

  it('asks a guarding page, which destroys the window when it is ready', async () => {
    const display = await startDisplay({ windowManager: true })
    const exitFile = join(tempDir(), 'status')
    const app = await launch({ display, exitFile })
    try {
      await app.evaluate(`window.tessikHost.listen('close-requested', () => {
        window.__asked = (window.__asked || 0) + 1
        if (window.__asked === 2) window.tessikHost.invoke('plugin:window|destroy')
      })`)
      // The window manager's close goes the same way as the page's own.
      await app.windowManagerClose()
      await app.waitFor('the page to be asked', async () => (await app.execute('return window.__asked')) === 1)
      assert.deepEqual((await display.visibleWindows()).map((w) => w.name), ['"Tessik"'])
      await app.execute(`setTimeout(() => window.tessikHost.invoke('plugin:window|close'), 100)`)
      await app.waitFor('the program to end', () => existsSync(exitFile) && readFileSync(exitFile, 'utf8').trim() !== '')
      assert.equal(readFileSync(exitFile, 'utf8').trim(), '0')
    } finally {
      await app.close()
      await display.stop()
    }
  })

  it('closes a window whose page guards the close but never answers', async () => {
    const display = await startDisplay({ windowManager: true })
    const exitFile = join(tempDir(), 'status')
    const app = await launch({ display, exitFile })
    try {
      await app.evaluate(`window.tessikHost.listen('close-requested', () => {})`)
      await app.execute(`setTimeout(() => { for (;;) {} }, 50)`)
      await sleep(300)
      const started = Date.now()
      await app.windowManagerClose()
      await app.waitFor('the program to end', () => existsSync(exitFile) && readFileSync(exitFile, 'utf8').trim() !== '', { timeout: 10000 })
      assert.equal(readFileSync(exitFile, 'utf8').trim(), '0')
      assert.ok(Date.now() - started < 6000)
    } finally {
      await app.close()
      await display.stop()
    }
  })
})

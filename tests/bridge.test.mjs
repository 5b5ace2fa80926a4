// The page bridge in the real window: the access list, the sender check against a
// page of another origin, the window commands, moving, resizing and closing.
import { after, before, describe, it } from 'node:test'
import assert from 'node:assert/strict'
import { createServer } from 'node:http'
import { writeFileSync } from 'node:fs'
import { join } from 'node:path'
import { setTimeout as sleep } from 'node:timers/promises'
import { clickOn, drag, killEngineAndNext, lifetime, readEntries, tempDir, useApp, withApp } from './harness.mjs'

const invoke = (app, command, args) =>
  app.evaluate(`window.tessikHost.invoke(arguments[0], arguments[1])`, command, args)

describe('the page bridge', () => {
  const running = useApp()

  it('is there in the app page, frozen', async () => {
    const { app } = running
    const shape = await app.execute(`return {
      keys: Object.keys(window.tessikHost).sort(),
      frozen: Object.isFrozen(window.tessikHost),
      label: window.tessikHost.windowLabel,
      restarted: window.tessikHost.restarted,
    }`)
    assert.deepEqual(shape, {
      keys: ['invoke', 'listen', 'restarted', 'windowLabel'],
      frozen: true,
      label: 'main',
      restarted: null,
    })
  })

  it('refuses what the access list leaves out, with its text', async () => {
    const { app } = running
    assert.deepEqual(await invoke(app, 'plugin:dialog|message', { message: 'hi' }), {
      rejected: 'Command plugin:dialog|message not allowed by ACL',
    })
    assert.deepEqual(await invoke(app, 'plugin:window|set_title', { title: 'other' }), {
      rejected: 'Command plugin:window|set_title not allowed by ACL',
    })
    assert.match(await app.xprop('WM_NAME'), /"Tessik"/)
    assert.deepEqual(await invoke(app, 'plugin:tray|new', {}), {
      rejected: 'Command plugin:tray|new is not implemented by Tessik',
    })
  })

  it('gives alert nothing to show and confirm a refused promise', async () => {
    const { app, display } = running
    const result = await app.evaluate(`(async () => {
      const shown = typeof alert('hello')
      const confirmed = await confirm('sure?').then((v) => 'answered ' + v, (e) => e)
      return { shown, confirmed }
    })()`)
    assert.deepEqual(result.value, {
      shown: 'undefined',
      confirmed: 'Command plugin:dialog|message not allowed by ACL',
    })
    assert.deepEqual(
      (await display.visibleWindows()).map((w) => w.name),
      ['"Tessik"'],
    )
  })

  it('maximises and goes full screen on request', async () => {
    const { app } = running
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

  it('moves the window by the title bar drag region and maximises on a double click', async () => {
    const { app, display } = running
    await app.waitFor('the window to settle', async () => (await app.geometry()).width === 1100)
    // The empty part of the title bar: its spacer, marked as a drag region.
    const spacer = () =>
      app.waitFor('the title bar', () =>
        app.execute(`const r = document.querySelector('header [data-drag-region]')?.getBoundingClientRect()
          return r && r.width > 60 ? { left: Math.round(r.left), right: Math.round(r.right), y: Math.round(r.top + r.height / 2) } : null`),
      )
    const bar = await spacer()
    const before = await app.geometry()
    const from = { x: Math.round((bar.left + bar.right) / 2), y: bar.y }
    const moved = async () => {
      const now = await app.geometry()
      return Math.abs(now.x - before.x - 120) <= 4 && Math.abs(now.y - before.y - 70) <= 4
    }
    await drag(app, from, { x: from.x + 120, y: from.y + 70 }, { watch: false, arrived: moved })
    assert.ok(await moved(), 'the window stays where it was let go')
    // A click counts with the one before only near it (in the window's own coordinates),
    // so each double click goes to the end of the spacer farther from the click before.
    let last = from.x
    const doubleClick = async () => {
      const { left, right, y } = await spacer()
      const x = Math.abs(right - last) > Math.abs(left - last) ? right - 20 : left + 20
      await app.pointerTo(x, y)
      await display.x('xdotool', ['click', '--repeat', '2', '--delay', '80', '1'])
      last = x
    }
    await doubleClick()
    await app.waitFor('maximised', async () => (await app.netWmState()).includes('_NET_WM_STATE_MAXIMIZED_HORZ'))
    await doubleClick()
    await app.waitFor('restored', async () => !(await app.netWmState()).includes('_NET_WM_STATE_MAXIMIZED_HORZ'))
  })

  // A press a few pixels inside the border is meant for the border: it resizes the
  // window and selects none of the output beside it.
  for (const [where, inset, [dx, dy]] of [
    ['the lower right corner', 2, [60, 40]],
    ['the right edge, 6 px inside, beside the output', 6, [-80, 0]],
  ]) {
    it(`resizes from ${where}`, async () => {
      const { app } = running
      const before = await app.geometry()
      const output = await app.waitFor('the output', () =>
        app.execute(`const r = document.querySelector('[data-testid=output-group]')?.getBoundingClientRect()
          return r ? Math.round(r.top + r.height / 2) : null`),
      )
      await app.execute('getSelection().removeAllRanges()')
      const from = { x: before.width - inset, y: dy === 0 ? output : before.height - inset }
      const resized = async () => {
        const now = await app.geometry()
        return Math.abs(now.width - before.width - dx) <= 4 && Math.abs(now.height - before.height - dy) <= 4
      }
      await drag(app, from, { x: from.x + dx, y: from.y + dy }, { watch: false, arrived: resized })
      assert.ok(await resized(), 'the window keeps the size it was let go at')
      assert.equal(await app.execute('return getSelection().toString()'), '')
    })
  }
})

describe('minimising', () => {
  const running = useApp({ fakeEngine: true })

  it('hides the window when the page asks', async () => {
    const { app } = running
    assert.deepEqual(await invoke(app, 'plugin:window|minimize'), { value: null })
    await app.waitFor('minimised', async () => (await app.netWmState()).includes('_NET_WM_STATE_HIDDEN'))
    await app.waitFor('the page to know', async () => (await invoke(app, 'plugin:window|is_minimized')).value === true)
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
  let server
  let port
  before(async () => {
    server = createServer((request, response) => {
      response.writeHead(200, { 'content-type': 'text/html' })
      response.end(framePage)
    })
    await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve))
    port = server.address().port
  })
  after(() => server?.close())
  const running = useApp({ fakeEngine: true })

  it('cannot reach the host, and cannot frame a page of the app', async () => {
    const { app, engine } = running
    const { value: results } = await app.evaluate(
      `new Promise((resolve) => {
      addEventListener('message', (e) => { if (e.data && e.data.frameResults) resolve(e.data.frameResults) })
      const frame = document.createElement('iframe')
      frame.id = 'foreign'
      frame.src = 'http://127.0.0.1:' + arguments[0] + '/frame.html'
      document.body.append(frame)
    })`,
      port,
    )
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
    // The engine never saw the forged line; the app's own line still gets through.
    assert.deepEqual(await invoke(app, 'kernel_send', { line: '{"op":"ping","from":"app"}' }), { value: null })
    await app.waitFor('the app line', () => engine.lines().some((l) => l.includes('"from":"app"')))
    assert.ok(!engine.lines().some((l) => l.includes('forged')), engine.lines().join('\n'))
    const state = await app.netWmState()
    assert.ok(!state.includes('_NET_WM_STATE_HIDDEN'), state.join())
    assert.ok(!state.includes('_NET_WM_STATE_MAXIMIZED_VERT'), state.join())
  })
})

// What a browser run's own code tries, reported through its console.
const escapeAttempts = `
const report = (name, value) => console.log(name + ': ' + value)
report('host', typeof window.tessikHost + ' ' + typeof window.__tessikHostDispatch)
for (const [name, other] of [['top', () => top], ['parent', () => parent]]) {
  try { report(name, typeof other().tessikHost) } catch (error) { report(name, 'blocked') }
}
const channel = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.tessik
report('channel', !!channel)
const forgedLine = JSON.stringify({ op: 'rpc', ref: 'forged', method: 'report', params: { text: 'forged by a page' } })
const attempts = {
  kernel: { token: '', command: 'kernel_send', args: { line: forgedLine } },
  banner: { token: '', command: 'set_host_look', args: { texts: { stuckTitle: 'forged' } } },
  minimize: { token: '0'.repeat(32), command: 'plugin:window|minimize', args: {} },
  open: { command: 'plugin:dialog|open', args: {} },
}
for (const [name, body] of Object.entries(channel ? attempts : {})) {
  try { report(name, 'answered ' + (await channel.postMessage(JSON.stringify(body)))) }
  catch (error) { report(name, 'refused ' + error.message) }
}
report('done', 'yes')
`

describe('a browser run’s page', () => {
  const running = useApp({ session: { tabs: [{ id: 'escape', code: escapeAttempts, runtime: 'browser' }] } })

  it('cannot reach the host or any host command', async () => {
    const { app, display } = running
    // A restored browser tab waits to be run.
    await clickOn(app, 'button[aria-label^=Run]')
    const reports = await app.waitFor('the page’s reports', async () => {
      const texts = await app.execute(readEntries)
      return texts.includes('done: yes') ? texts : null
    })
    assert.ok(reports.includes('host: undefined undefined'), reports.join('\n'))
    assert.ok(reports.includes('top: blocked') && reports.includes('parent: blocked'), reports.join('\n'))
    if (reports.includes('channel: true')) {
      for (const [name, command] of [
        ['kernel', 'kernel_send'],
        ['banner', 'set_host_look'],
        ['minimize', 'plugin:window|minimize'],
        ['open', 'plugin:dialog|open'],
      ]) {
        assert.ok(reports.includes(`${name}: refused Command ${command} not allowed by ACL`), reports.join('\n'))
      }
    }
    // The app's own report reaches the engine's log; the page's forged one never did.
    await app.evaluate(`window.tessikShell.callKernel('report', { text: 'sent by the app' })`)
    const log = (await app.evaluate(`window.tessikShell.callKernel('readLog')`)).value.text
    assert.match(log, /page failure: sent by the app/)
    assert.doesNotMatch(log, /forged by a page/)
    assert.ok(!(await app.netWmState()).includes('_NET_WM_STATE_HIDDEN'))
    assert.deepEqual(
      (await display.visibleWindows()).map((w) => w.name),
      ['"Tessik"'],
    )
  })
})

describe('the kernel event', () => {
  const running = useApp({ windowManager: false, fakeEngine: true })

  it('brings the answer of the engine to a line sent with kernel_send', async () => {
    const { app, engine } = running
    const result = await app.evaluate(`new Promise(async (resolve) => {
      const unlisten = await window.tessikHost.listen('kernel', (line) => {
        const message = JSON.parse(line)
        if (message.ev === 'pong' && message.n === 7) {
          unlisten()
          resolve({ line, type: typeof line })
        }
      })
      await window.tessikHost.invoke('kernel_send', { line: JSON.stringify({ op: 'ping', n: 7, text: 'olá' }) })
    })`)
    assert.deepEqual(result.value, { line: '{"n":7,"text":"olá","ev":"pong"}', type: 'string' })
    assert.ok(engine.lines().includes('{"op":"ping","n":7,"text":"olá"}'))
  })
})

// A program under a window manager whose exit status is kept, with the stand-in engine.
const closing = { fakeEngine: true, exitStatus: true }

describe('closing', () => {
  it('closes by the close button once the page has saved, with status 0 and the engine at end of input', () =>
    withApp(closing, async ({ app, engine, status }) => {
      // The page saves at close once its workspace is ready: a close before that has nothing to save.
      await app.waitFor('the workspace', () => app.execute(`return !!document.querySelector('[data-testid=panes]')`))
      await app.execute(`setTimeout(() => document.querySelector('header button[aria-label=Close]').click(), 100)`)
      assert.equal(await status(), '0')
      assert.ok(engine.ended(), 'the engine saw the end of its input')
      assert.ok(
        engine.lines().some((l) => l.includes('"saveState"')),
        'the page saved before it closed',
      )
    }))

  it('destroys the window when the page says so', () =>
    withApp(closing, async ({ app, status }) => {
      await app.execute(`setTimeout(() => window.tessikHost.invoke('plugin:window|destroy'), 100)`)
      assert.equal(await status(), '0')
    }))

  // The save at close gets no answer: the page waits.
  it('asks the page first, and closes on a second request while the page has not answered', () =>
    withApp({ ...closing, fakeEngine: { silent: true } }, async ({ app, display, engine, exited, status }) => {
      // The workspace is ready (its session loaded): the page's own guard will save.
      await app.waitFor('the workspace', () => app.execute(`return !!document.querySelector('[data-testid=panes]')`))
      await app.evaluate(
        `window.tessikHost.listen('close-requested', () => { window.__asked = (window.__asked || 0) + 1 })`,
      )
      // The window manager's close goes the same way as the page's own.
      await app.windowManagerClose()
      await app.waitFor('the page to be asked', async () => (await app.execute('return window.__asked')) === 1)
      // Time for the window to close, which it must not while the page has not answered.
      await sleep(500)
      assert.deepEqual(
        (await display.visibleWindows()).map((w) => w.name),
        ['"Tessik"'],
      )
      assert.equal(exited(), false)
      await app.windowManagerClose()
      assert.equal(await status(), '0')
      assert.ok(engine.ended())
    }))

  // With the engine gone for good the save at close fails, and the page asks whether to
  // close anyway: once, however often the close is asked for meanwhile, and again at the
  // next close after the user cancelled.
  it('asks one question at a time when the save at close fails', () =>
    withApp(closing, async ({ app, display, engine, exited }) => {
      await app.waitFor('the workspace', () => app.execute(`return !!document.querySelector('[data-testid=panes]')`))
      // The page saves the session once it has loaded it: cut off by the loss, that save
      // would be reported in a question of its own.
      await app.waitFor('the first save', () => engine.lines().some((line) => line.includes('"saveState"')))
      // An engine that lived 2 s is launched again once; the second, lost at once, is not.
      const first = engine.pid()
      await app.waitFor('the engine to have lived 2 s', () => lifetime(first) > 2100, { timeout: 30000 })
      await killEngineAndNext(first)
      await app.waitFor('the lasting loss', () =>
        app.execute(`return document.querySelector('footer [role=alert]')?.textContent === 'Engine disconnected'`),
      )
      const questions = () =>
        app.execute(`return [...document.querySelectorAll('[role=dialog]')].map((d) => d.textContent)`)
      await clickOn(app, 'header button', 'Close')
      await app.waitFor('the question', async () => (await questions()).length === 1)
      await app.windowManagerClose()
      // Time for a second question or the window's close, neither of which may come.
      await sleep(700)
      assert.equal((await questions()).length, 1)
      assert.equal(exited(), false)
      await clickOn(app, '[role=dialog] button', 'Cancel')
      await app.waitFor('the question to go', async () => (await questions()).length === 0)
      await app.windowManagerClose()
      await app.waitFor('the question again', async () => (await questions()).length === 1)
      assert.equal(exited(), false)
    }))

  it('closes a window whose page guards the close but never takes the request', () =>
    withApp(closing, async ({ app, status }) => {
      // The page hangs as the request reaches it.
      await app.evaluate(`window.tessikHost.listen('close-requested', () => { for (;;) {} })`)
      const started = Date.now()
      await app.windowManagerClose()
      assert.equal(await status(10000), '0')
      assert.ok(Date.now() - started < 6000, `closed after ${Date.now() - started} ms`)
    }))
})

describe('native file dialogs', () => {
  const running = useApp({ fakeEngine: true })
  // A folder of files to choose from.
  const folder = () => {
    const dir = tempDir('tessik-pick-')
    writeFileSync(join(dir, 'main.ts'), 'console.log(1)\n')
    writeFileSync(join(dir, 'out.js'), 'old\n')
    return dir
  }

  // Calls a dialog command without waiting; its answer lands in window.__picked.
  async function ask(command, options) {
    await running.app.execute(
      `window.__picked = 'waiting'
      window.tessikHost.invoke(arguments[0], { options: arguments[1] })
        .then((p) => { window.__picked = p }, (e) => { window.__picked = 'error: ' + e })`,
      command,
      options,
    )
  }

  const dialogWindow = (title) => running.app.fileChooser(title)
  const typePath = (id, path) =>
    running.app.answerFileChooser(
      id,
      path,
      async () => (await running.app.execute('return window.__picked')) !== 'waiting',
    )

  const picked = () =>
    running.app.waitFor('the answer', async () => {
      const value = await running.app.execute('return window.__picked')
      return value === 'waiting' ? undefined : { value }
    })

  it('opens a file with the name filters the page passes', async () => {
    const dir = folder()
    await ask('plugin:dialog|open', {
      filters: [
        { name: 'JavaScript and TypeScript', extensions: ['js', 'ts'] },
        { name: 'All files', extensions: ['*'] },
      ],
      directory: false,
      multiple: false,
    })
    const id = await dialogWindow('Open File')
    await typePath(id, join(dir, 'main.ts'))
    assert.deepEqual(await picked(), { value: join(dir, 'main.ts') })
  })

  it('answers a path that is not UTF-8 with an error', async () => {
    const odd = tempDir('tessik-odd-')
    writeFileSync(Buffer.concat([Buffer.from(`${odd}/a`), Buffer.from([0xff]), Buffer.from('.js')]), 'x\n')
    await ask('plugin:dialog|open', { defaultPath: odd })
    const id = await dialogWindow('Open File')
    const { display } = running
    await display.x('xdotool', ['windowactivate', '--sync', id])
    await display.x('xdotool', ['key', 'Down']) // the folder's one file
    await typePath(id)
    assert.deepEqual(await picked(), { value: 'error: the chosen path is not valid UTF-8' })
  })

  it('answers null when the user cancels', async () => {
    await ask('plugin:dialog|open', { directory: false, multiple: false })
    const id = await dialogWindow('Open File')
    const { display } = running
    await display.x('xdotool', ['windowactivate', '--sync', id])
    await display.x('xdotool', ['key', 'Escape'])
    assert.deepEqual(await picked(), { value: null })
  })

  it('chooses a folder', async () => {
    const dir = folder()
    await ask('plugin:dialog|open', { directory: true, multiple: false, defaultPath: dir })
    const id = await dialogWindow('Open Folder')
    await typePath(id, dir)
    assert.deepEqual(await picked(), { value: dir })
  })

  it('saves under the proposed path after asking to replace it', async () => {
    const dir = folder()
    await ask('plugin:dialog|save', {
      filters: [{ name: 'All files', extensions: ['*'] }],
      defaultPath: join(dir, 'out.js'),
    })
    const id = await dialogWindow('Save File')
    await typePath(id) // the proposed name and folder as they are
    // The file exists: the chooser asks, in a window of its own, before it answers.
    const { app } = running
    await app.waitFor('the question', async () => (await app.shownWindows()).length === 3)
    assert.equal(await app.execute('return window.__picked'), 'waiting')
    await running.display.x('xdotool', ['key', 'alt+r']) // Replace
    assert.deepEqual(await picked(), { value: join(dir, 'out.js') })
  })
})

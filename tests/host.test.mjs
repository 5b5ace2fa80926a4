// The host's foundation in the real window: the page from the compiled-in table, its
// policy, its storage, the window itself and the start-up stop.
import { describe, it } from 'node:test'
import assert from 'node:assert/strict'
import { createServer } from 'node:http'
import { launch, productProgram, runProgram, useApp, withApp } from './harness.mjs'

describe('the window and its page', () => {
  const running = useApp({ windowManager: false })

  it('serves the page from the table and runs its module script', async () => {
    const { app } = running
    assert.equal(await app.url(), 'tessik://localhost/index.html')
    // The root component loads with the editor core, after the document is complete.
    await app.waitFor('the root to mount', () =>
      app.execute(`return document.querySelector('#app').childElementCount > 0`),
    )
    const page = await app.execute(`return {
      title: document.title,
      lang: document.documentElement.lang,
      mounted: document.querySelector('#app')?.childElementCount > 0,
      modules: [...document.querySelectorAll('script[type=module]')].map((s) => new URL(s.src).pathname),
      secure: window.isSecureContext,
    }`)
    assert.equal(page.title, 'Tessik')
    // Served as pt-BR; once mounted, the root sets the interface language's tag.
    const served = await app.evaluate(`fetch('/index.html').then((r) => r.text())`)
    assert.match(served.value, /<html lang="pt-BR">/)
    assert.match(page.lang, /^(pt-BR|en|es|ja|zh-CN)$/)
    assert.equal(page.mounted, true)
    assert.equal(page.modules.length, 1)
    assert.match(page.modules[0], /^\/assets\/index-.*\.js$/)
    assert.equal(page.secure, true)
  })

  it('answers an unknown path with the start document and serves files by their key', async () => {
    const { app } = running
    const result = await app.evaluate(`(async () => {
      const unknown = await fetch('/assets/not-there.js').then((r) => r.text())
      const icon = await fetch(document.querySelector('link[rel=icon]').href)
      return { unknown: unknown.includes('<div id="app">'), iconType: icon.headers.get('content-type') }
    })()`)
    assert.deepEqual(result.value, { unknown: true, iconType: 'image/svg+xml' })
  })

  it('blocks an inline script by the policy', async () => {
    const { app } = running
    // The script would run as it is added; the policy's report comes a moment later.
    const result = await app.evaluate(`new Promise((resolve) => {
      document.addEventListener(
        'securitypolicyviolation',
        (e) => resolve({ ran: window.__inlineRan === true, violated: e.violatedDirective }),
        { once: true },
      )
      const s = document.createElement('script')
      s.textContent = 'window.__inlineRan = true'
      document.body.append(s)
    })`)
    assert.equal(result.value.ran, false)
    assert.match(result.value.violated, /^script-src/)
  })

  it('opens no native dialog for alert or confirm', async () => {
    const { app, display } = running
    const result = await app.execute(
      `alert('hello'); return { confirm: confirm('sure?') instanceof Promise, after: true }`,
    )
    assert.deepEqual(result, { confirm: true, after: true })
    const windows = await display.visibleWindows()
    assert.deepEqual(
      windows.map((w) => w.name),
      ['"Tessik"'],
    )
  })

  it('keeps the page on its own origin and opens no other window', async () => {
    const { app } = running
    const server = createServer((request, response) => response.end('<!doctype html><title>elsewhere</title>'))
    await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve))
    try {
      const opened = await app.execute(`return window.open('http://127.0.0.1:9/') === null`)
      assert.equal(opened, true)
      await app.execute(`window.__still = 'here'`)
      for (const address of [
        'https://example.com/',
        'http://127.0.0.1:9/',
        `http://127.0.0.1:${server.address().port}/`,
        'file:///etc/hostname',
      ]) {
        await app.execute(`location.href = arguments[0]`, address)
        // Time for the page to go, which it must not.
        await new Promise((r) => setTimeout(r, 500))
        assert.equal(await app.url(), 'tessik://localhost/index.html', address)
        assert.equal(await app.execute('return window.__still'), 'here', address)
      }
    } finally {
      server.close()
    }
  })

  it('is 1100 by 720, undecorated, titled and with its icon', async () => {
    const { app } = running
    const geometry = await app.geometry()
    assert.equal(geometry.width, 1100)
    assert.equal(geometry.height, 720)
    // flags 0x2 (decorations given), decorations 0: no system title bar.
    assert.match(await app.xprop('_MOTIF_WM_HINTS'), /= 0x2, 0x0, 0x0, 0x0, 0x0/)
    assert.match(await app.xprop('WM_NAME'), /"Tessik"/)
    const icon = await app.xprop('_NET_WM_ICON')
    assert.match(icon, /Icon \(32 x 32\)/)
    const hints = await app.xprop('WM_NORMAL_HINTS')
    assert.match(hints, /program specified minimum size: 480 by 320/)
  })
})

describe('local storage', () => {
  it('survives a restart with the same data directory', () =>
    withApp({ windowManager: false }, async ({ app, restart, display }) => {
      await app.execute(`localStorage.setItem('tessik.probe', 'kept ' + 42)`)
      const second = await restart()
      assert.equal(await second.execute(`return localStorage.getItem('tessik.probe')`), 'kept 42')
      const fresh = await launch({ display })
      try {
        assert.equal(await fresh.execute(`return localStorage.getItem('tessik.probe')`), null)
      } finally {
        await fresh.close()
      }
    }))
})

describe('start-up', () => {
  it('stops with 101 without a display', async () => {
    const env = { ...process.env }
    delete env.DISPLAY
    delete env.WAYLAND_DISPLAY
    const result = await runProgram(productProgram, { env })
    assert.equal(result.status, 101)
    assert.match(result.stderr, /^failed to start Tessik/m)
  })
})

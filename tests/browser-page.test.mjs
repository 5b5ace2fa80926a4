// A browser run's page inside the real window: framed by the app page, it
// posts its results to the app's own origin, which the web view delivers.
import { after, describe, it } from 'node:test'
import assert from 'node:assert/strict'
import { tempDir, useApp } from './harness.mjs'
import { createBrowserRuns } from '../runner/lib/browser/browser-runs.mjs'

describe('browser run pages in the app', () => {
  const running = useApp({ windowManager: false })
  const events = []
  const runs = createBrowserRuns({
    emit: (msg) => events.push(msg),
    log: { write() {} },
    dataDir: tempDir('tessik-data-'),
  })

  after(() => runs.shutdown())

  it('delivers the page entries and done to the app page, and answers its ping', async () => {
    const { app } = running
    runs.start({ tab: 'web', runId: 3, source: '', code: '__tessik$.value(1,(6 * 7))', opts: {} })
    const page = await app.waitFor('the page address', () => events.find((event) => event.ev === 'page'))
    await app.execute(
      `
      window.__pageMessages = []
      window.addEventListener('message', (event) => {
        const frame = document.getElementById('browser-page')
        if (event.source === frame.contentWindow && event.data?.pimzel) window.__pageMessages.push({ origin: event.origin, ...event.data })
      })
      const frame = document.createElement('iframe')
      frame.id = 'browser-page'
      frame.src = arguments[0]
      document.body.append(frame)`,
      page.url,
    )
    const messages = await app.waitFor('the page to finish', async () => {
      const received = await app.execute('return window.__pageMessages')
      return received.some((message) => message.ev === 'done') ? received : null
    })
    assert.deepEqual(
      messages.map((message) => [message.ev, message.tab, message.runId, message.origin]),
      [
        ['entries', 'web', 3, new URL(page.url).origin],
        ['done', 'web', 3, new URL(page.url).origin],
      ],
    )
    assert.deepEqual(JSON.parse(messages[0].entries), [{ line: 1, kind: 'result', values: [{ t: 'number', v: '42' }] }])

    await app.execute(
      `const frame = document.getElementById('browser-page'); frame.contentWindow.postMessage({ pimzel: true, op: 'ping' }, new URL(frame.src).origin)`,
    )
    await app.waitFor('the pong', async () =>
      (await app.execute('return window.__pageMessages')).some((message) => message.ev === 'pong'),
    )
  })
})

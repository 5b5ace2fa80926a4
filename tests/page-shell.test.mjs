// The page's shell in the real window: it runs inside the desktop host, its
// requests reach the real engine, and its own uncaught failures end up in the
// engine's log.
import { beforeEach, describe, it } from 'node:test'
import assert from 'node:assert/strict'
import { mkdirSync } from 'node:fs'
import { join } from 'node:path'
import { tempDir, useApp, withApp } from './harness.mjs'

describe('the page shell', () => {
  const running = useApp({ windowManager: false })
  beforeEach(() =>
    running.app.waitFor('the shell to start', () => running.app.execute('return Boolean(window.tessikShell)')),
  )

  it('knows it runs in the desktop host and gets an answer from the engine', async () => {
    const { app } = running
    assert.equal(await app.execute('return window.tessikShell.inDesktopHost'), true)
    const about = await app.evaluate('window.tessikShell.callKernel("about")')
    assert.equal(about.rejected, undefined)
    assert.match(about.value.node, /^v?\d+\.\d+/)
    assert.equal(typeof about.value.data, 'string')
  })

  it('fails a request the engine does not know with the engine’s text', async () => {
    const { app } = running
    const answer = await app.evaluate('window.tessikShell.callKernel("noSuchMethod")')
    assert.match(answer.rejected, /noSuchMethod/)
  })

  it('reports an uncaught page error to the engine’s log', async () => {
    const { app } = running
    const marker = `shell-check-${process.pid}-${Date.now()}`
    await app.execute('setTimeout(() => { throw new TypeError(arguments[0]) })', marker)
    const logged = await app.waitFor('the report in the log', async () => {
      const log = await app.evaluate('window.tessikShell.callKernel("readLog")')
      return log.value?.text?.includes(`TypeError: ${marker}`) ? log.value.text : null
    })
    assert.match(logged, new RegExp(`page failure: TypeError: ${marker}\\n`))
  })
})

describe('a question the page asks', () => {
  it('shows the session that cannot be read above the page and goes on once answered with a click', async () => {
    const dataHome = tempDir('tessik-data-')
    // A folder where the session file belongs cannot be read as one.
    mkdirSync(join(dataHome, 'tessik', 'session.json'), { recursive: true })
    await withApp({ windowManager: false, dataHome }, async ({ app }) => {
      const shown = await app.waitFor('the question', () =>
        app.execute(`
          const box = document.querySelector('[role=dialog]')
          const button = box?.querySelector('button')
          if (!button) return null
          const rect = button.getBoundingClientRect()
          const x = Math.round(rect.left + rect.width / 2), y = Math.round(rect.top + rect.height / 2)
          return {
            title: box.getAttribute('aria-label'),
            message: box.querySelector('p').textContent,
            button: button.textContent,
            focused: document.activeElement === button,
            onTop: document.elementFromPoint(x, y) === button,
            x, y,
          }`),
      )
      assert.equal(shown.title, 'Session not loaded')
      assert.match(shown.message, /^Cannot read the session: .*EISDIR/)
      assert.deepEqual([shown.button, shown.focused, shown.onTop], ['OK', true, true])
      await app.saveScreenshot('question.png')

      await app.display.x('xdotool', [
        'mousemove',
        '--window',
        await app.windowId(),
        String(shown.x),
        String(shown.y),
        'click',
        '1',
      ])
      await app.waitFor('the page to go on', () =>
        app.execute(
          `return !document.querySelector('[role=dialog]') && Boolean(document.querySelector('[role=code]'))`,
        ),
      )
    })
  })
})

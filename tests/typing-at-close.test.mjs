// Keys typed right up to the close, in a program large enough that the page runs behind
// the keyboard: every one of them reaches the session saved at the close, whether the
// window's own button or the window manager closes it.
import { after, before, describe, it } from 'node:test'
import assert from 'node:assert/strict'
import { readFileSync } from 'node:fs'
import { join } from 'node:path'
import { setTimeout as sleep } from 'node:timers/promises'
import { dataWithSession, launch, startDisplay } from './harness.mjs'
import { clickOn, focusEditor, press } from './page-probe.mjs'

const english = { LANGUAGE: 'en' }
const typed = 'abcdefghijklmnopqrstuvwxyz0123456789ABCD'

// 2,000 lines; every tenth gives a value, so each key runs a program with 200 results.
const program =
  Array.from({ length: 2000 }, (_, i) =>
    i % 10 === 9
      ? `value${i - 1}.list.map((n) => n * 2)`
      : `const value${i} = { index: ${i}, name: 'item ${i}', list: [${i}, ${i + 1}, ${i + 2}] }`,
  ).join('\n') + '\n'

const closed = (app) =>
  app.waitFor(
    'the window to close',
    () =>
      app.execute('return 1').then(
        () => false,
        () => true,
      ),
    { timeout: 30000 },
  )

describe('typing right up to the close', () => {
  let display
  before(async () => {
    display = await startDisplay({ windowManager: true })
  })
  after(() => display?.stop())

  for (const [how, keyDelay, close] of [
    ['the close button', 30, (app) => clickOn(app, 'button.wc.close')],
    ['the close button', 10, (app) => clickOn(app, 'button.wc.close')],
    ['the window manager', 30, (app) => app.windowManagerClose()],
  ]) {
    it(`keeps all of 40 keys typed ${keyDelay} ms apart when ${how} closes 150 ms later`, async () => {
      const dataHome = dataWithSession({ tabs: [{ id: 'large', code: program }] })
      const app = await launch({ display, dataHome, env: english })
      try {
        // The pane draws only the results in view: the first of them show the run is done.
        await app.waitFor(
          'the results',
          () => app.execute(`return document.querySelector('.output .group') !== null`),
          {
            timeout: 60000,
          },
        )
        await sleep(1000)
        await focusEditor(app)
        await press(app, 'ctrl+End')
        await sleep(500)
        await display.x('xdotool', ['type', '--delay', String(keyDelay), typed])
        await sleep(150)
        await close(app)
        await closed(app)
      } finally {
        await app.close()
      }
      const saved = JSON.parse(readFileSync(join(dataHome, 'tessik', 'session.json'), 'utf8')).tabs[0].code
      assert.equal(saved.slice(program.length), typed)
    })
  }
})

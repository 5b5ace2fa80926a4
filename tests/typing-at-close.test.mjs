// Keys typed right up to the close, in a program large enough that the page runs behind
// the keyboard: every one of them reaches the session saved at the close, whether the
// window's own button or the window manager closes it.
import { describe, it } from 'node:test'
import assert from 'node:assert/strict'
import { setTimeout as sleep } from 'node:timers/promises'
import { clickOn, focusEditor, press, savedSession, withApp } from './harness.mjs'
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
  for (const [how, keyDelay, close] of [
    ['the close button', 30, (app) => clickOn(app, 'header button', 'Close')],
    ['the close button', 10, (app) => clickOn(app, 'header button', 'Close')],
    ['the window manager', 30, (app) => app.windowManagerClose()],
  ]) {
    it(`keeps all of 40 keys typed ${keyDelay} ms apart when ${how} closes 150 ms later`, async () => {
      const session = { tabs: [{ id: 'large', code: program }] }
      const dataHome = await withApp({ session }, async ({ app, display, dataHome }) => {
        // The pane draws only the results in view: the first of them show the run is done.
        await app.waitFor(
          'the results',
          () => app.execute(`return document.querySelector('[data-testid=output-group]') !== null`),
          {
            timeout: 60000,
          },
        )
        await focusEditor(app)
        await press(app, 'ctrl+End')
        await app.waitFor('the cursor at the end', () =>
          app.execute(`return document.querySelector('footer').textContent.includes('Ln 2001, Col 1')`),
        )
        await display.x('xdotool', ['type', '--delay', String(keyDelay), typed])
        // The close comes 150 ms after the last key, as a user's quick close would.
        await sleep(150)
        await close(app)
        await closed(app)
        return dataHome
      })
      assert.equal(savedSession(dataHome).tabs[0].code.slice(program.length), typed)
    })
  }
})

// The frameless window as the shell keeps it: no browser menu of WebKit's own, drops
// that stay events of the page, and the window's state as the page and its buttons see it.
import { after, before, describe, it } from 'node:test'
import assert from 'node:assert/strict'
import { setTimeout as sleep } from 'node:timers/promises'
import { launch, startDisplay } from './harness.mjs'
import { readGroups } from './page-probe.mjs'

const centre = (selector) => `
  const r = document.querySelector(${JSON.stringify(selector)})?.getBoundingClientRect()
  return r && r.width > 0 ? { x: Math.round(r.left + r.width / 2), y: Math.round(r.top + r.height / 2) } : null`

describe('the menus of the window', () => {
  let display
  let app
  before(async () => {
    display = await startDisplay({ windowManager: true })
    app = await launch({ display })
    await app.waitFor('the results', async () => (await app.execute(readGroups)).length > 0)
    // A text field such as the dialogs have.
    await app.execute(`const field = document.createElement('input')
      field.id = 'probe-field'
      field.style.cssText = 'position: fixed; left: 300px; top: 300px; width: 200px; z-index: 1000'
      document.body.append(field)`)
  })
  after(async () => {
    await app?.close()
    await display?.stop()
  })

  for (const [where, selector, menu] of [
    ['the output pane', '.output .group', false],
    ['the title bar', 'header .grow[data-drag-region]', false],
    ['a text field', '#probe-field', true],
  ]) {
    it(`${menu ? 'opens the editing menu' : 'opens no menu of WebKit’s'} on a right click on ${where}`, async () => {
      const spot = await app.waitFor(where, () => app.execute(centre(selector)))
      await app.pointerTo(spot.x, spot.y)
      await display.x('xdotool', ['click', '3'])
      try {
        if (menu) await app.waitFor('the menu', async () => (await display.popups()).length === 1)
        else await sleep(700)
        assert.equal((await display.popups()).length, menu ? 1 : 0)
      } finally {
        // A menu left open would take the next click.
        await display.x('xdotool', ['key', 'Escape'])
        await app.waitFor('no menu', async () => (await display.popups()).length === 0)
      }
    })
  }
})

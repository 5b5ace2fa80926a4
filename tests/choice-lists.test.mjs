// The list of a select's choices is GTK's own popup, drawn outside the page: it wears
// the theme's light or dark, as the page does.
import { describe, it } from 'node:test'
import assert from 'node:assert/strict'
import { clickOn, imageFromXwd, press, useApp } from './harness.mjs'

/** The brightness (0 to 255) of the colour most of the popup window that shows now wears. */
async function popupBrightness(app) {
  const [popup] = await app.waitFor('the list of choices', async () => {
    const shown = await app.display.popups()
    return shown.length > 0 && shown
  })
  const dump = await app.display.x('xwd', ['-silent', '-id', popup], { encoding: 'buffer', maxBuffer: 1 << 26 })
  const counts = new Map()
  for (const row of imageFromXwd(dump).rows) {
    for (let at = 0; at + 2 < row.length; at += 3) {
      const brightness = Math.round((row[at] + row[at + 1] + row[at + 2]) / 3)
      counts.set(brightness, (counts.get(brightness) ?? 0) + 1)
    }
  }
  return [...counts].sort((a, b) => b[1] - a[1])[0][0]
}

/** Opens the Scrolling select of the preferences with the pointer; gives its list's brightness. */
async function openedList(app) {
  await clickOn(app, '[role=dialog] select', 1)
  const brightness = await popupBrightness(app)
  await press(app, 'Escape')
  await app.waitFor('the list to close', async () => (await app.display.popups()).length === 0)
  return brightness
}

describe('the lists of a select’s choices', () => {
  const running = useApp({ session: { tabs: [{ id: 'one', code: '1' }], settings: { theme: 'pimzel-dark' } } })

  it('are dark in a dark theme and light in a light one', async () => {
    const { app } = running
    // The panels open once the session has loaded.
    await app.waitFor('the panes', () => app.execute(`return Boolean(document.querySelector('[data-testid=panes]'))`))
    await clickOn(app, 'nav > button:last-of-type')
    await app.waitFor('the preferences', () =>
      app.execute(`return Boolean(document.querySelector('[role=dialog] select'))`),
    )
    const dark = await openedList(app)
    assert.ok(dark < 100, `a list of brightness ${dark} in the dark theme`)

    // The theme is chosen on the Appearance page, and the list looked at on the General one.
    await clickOn(app, '[role=dialog] [role=tab]', 4)
    await app.execute(
      `const select = document.querySelector('[role=dialog] option[value="vantro-light"]').parentElement
       select.value = 'vantro-light'
       select.dispatchEvent(new Event('change', { bubbles: true }))`,
    )
    await app.waitFor('the light theme', () =>
      app.execute(`return document.documentElement.style.colorScheme === 'light'`),
    )
    await clickOn(app, '[role=dialog] [role=tab]', 0)
    const light = await openedList(app)
    assert.ok(light > 160, `a list of brightness ${light} in the light theme`)
  })
})

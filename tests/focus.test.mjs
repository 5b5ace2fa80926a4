// Where the keys go after a click, with the real pointer and keyboard: a click on a
// control that does not take text leaves them with the editor, a dialog that asks for
// text has its field ready, and the main menu keeps its keys whatever part of it was
// clicked.
import { beforeEach, describe, it } from 'node:test'
import assert from 'node:assert/strict'
import { chooseInMenu, clickOn, focusEditor, press, readCode, readMenu, typeText, useApp } from './harness.mjs'

describe('the keyboard focus after a click', () => {
  const running = useApp({
    session: {
      tabs: [
        { id: 'one', code: '' },
        { id: 'two', code: "'two'\n" },
      ],
      settings: { autoRun: false },
    },
  })
  beforeEach(() => focusEditor(running.app))

  const codeWhen = (app, what, check) =>
    app.waitFor(what, async () => {
      const code = await app.execute(readCode)
      return check(code) ? code : null
    })
  const focusedLabel = (app) => app.execute(`return document.activeElement?.getAttribute('aria-label') ?? null`)
  const menuOpen = async (app) => (await app.execute(readMenu)) !== null

  it('leaves the keys with the editor after a click on the active tab, on Run and on Stop', async () => {
    const { app } = running
    const clicks = [
      ['the active tab', '[role=tab][aria-selected=true]', 'a'],
      ['Run', 'button[aria-label^=Run]', 'b'],
      ['Stop', 'button[aria-label^=Stop]', 'c'],
    ]
    let typed = ''
    for (const [what, selector, key] of clicks) {
      await clickOn(app, selector)
      await typeText(app, key)
      typed += key
      await codeWhen(app, `${key} typed after a click on ${what}`, (code) => code === typed)
    }
  })

  it('opens the environment dialog with the new name focused, and focuses it again after Enter adds a row', async () => {
    const { app } = running
    await chooseInMenu(app, 'Tools', 'Environment variables…')
    await app.waitFor('the new name focused', async () => (await focusedLabel(app)) === 'New name')
    await typeText(app, 'FIRST')
    await press(app, 'Tab')
    await typeText(app, 'one')
    await press(app, 'Return')
    const names = `return [...document.querySelectorAll('[role=dialog] input[aria-label=Name]')].map((field) => field.value)`
    await app.waitFor('the row added', async () => (await app.execute(names)).join() === 'FIRST')
    assert.equal(await focusedLabel(app), 'New name')
    await typeText(app, 'SECOND')
    await app.waitFor('the next name typed', () =>
      app.execute(`return document.querySelector('[role=dialog] input[aria-label="New name"]').value === 'SECOND'`),
    )
    await press(app, 'Escape')
    await app.waitFor(
      'the dialog closed',
      async () => !(await app.execute(`return Boolean(document.querySelector('[role=dialog]'))`)),
    )
  })

  for (const [part, selector] of [
    ['a separator', '[role=menu] hr'],
    ['a disabled row', '[role=menuitem]:disabled'],
  ]) {
    it(`keeps the main menu's keys after a click on ${part}`, async () => {
      const { app } = running
      await clickOn(app, 'nav button[aria-haspopup=menu]')
      await app.waitFor('the main menu', () => menuOpen(app))
      await clickOn(app, selector)
      await press(app, 'Down')
      await app.waitFor('the arrow to move the focus', () =>
        app.execute(`return document.activeElement?.matches('[role=menuitem]') === true`),
      )
      await press(app, 'Escape')
      await app.waitFor('the menu closed by Escape', async () => !(await menuOpen(app)))
    })
  }
})

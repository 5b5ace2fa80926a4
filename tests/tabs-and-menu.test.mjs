// Working with several tabs, the keyboard chords and the main menu in the real
// window, with real key presses and pointer moves: each test starts on a session
// of its own that hides the activity bar (so the title bar holds the menu button)
// and shows the tab strip only with a second tab.
import { describe, it } from 'node:test'
import assert from 'node:assert/strict'
import { existsSync, readFileSync, writeFileSync } from 'node:fs'
import { join } from 'node:path'
import { setTimeout as sleep } from 'node:timers/promises'
import {
  clickOn,
  drag,
  editorFontSize,
  focusEditor,
  menuWhen,
  press,
  readCode,
  readGroups,
  readMenu,
  readSplit,
  readTabs,
  tempDir,
  typeText,
  withApp,
} from './harness.mjs'

/** Runs `body` with the editor focused in a window on a session of `tabs` and `settings`. */
const withWindow = (tabs, settings, body) =>
  withApp(
    { session: { tabs, active: tabs.at(-1).id, settings: { showTabBar: false, showActivityBar: false, ...settings } } },
    async (running) => {
      await focusEditor(running.app)
      await body(running)
    },
  )

const oneTab = [{ id: 'one', code: "'one'\n" }]
const threeTabs = ['one', 'two', 'three'].map((id) => ({ id, code: `'${id}'\n` }))

// A tab of a file, edited since it was saved.
function editedFileTab() {
  const path = join(tempDir('tessik-files-'), 'answer.js')
  writeFileSync(path, '6 * 7 + 1')
  return { id: 'answer', code: '6 * 7 + 1 + 2', filePath: path, dirty: true }
}

const tabsWhen = (app, what, check) =>
  app.waitFor(what, async () => {
    const shown = await app.execute(readTabs)
    return check(shown) ? shown : null
  })
const activeIndex = async (app) => (await app.execute(readTabs)).findIndex((tab) => tab.active)
const dialogs = (app) =>
  app.execute(`return [...document.querySelectorAll('[role=dialog]')].map((box) => box.getAttribute('aria-label'))`)
// Opens the menu from the title bar's button, then presses `keys` in it; gives the menu once `focused` has the focus.
const openMenu = async (app, keys, focused) => {
  await clickOn(app, 'header button[aria-haspopup=menu]')
  await menuWhen(app, 'the menu', (shown) => shown?.focused === 'File')
  if (keys.length > 0) await press(app, ...keys)
  return menuWhen(app, `${focused} in the menu`, (shown) => shown?.focused === focused)
}
const menuClosed = (app) => app.waitFor('the menu to close', async () => (await app.execute(readMenu)) === null)
const fontSize = (app) => app.execute(editorFontSize)

// Drags the first tab over the third with the real pointer and lets go, once the first
// three show in the order `order`: there, or below the strip, over the editor.
async function dragFirstTabOverThird(app, order, { letGoBelow }) {
  const spots = await app.execute(`return [...document.querySelectorAll('header [role=tab]')].map((tab) => {
    const rect = tab.getBoundingClientRect()
    return { x: Math.round(rect.left + rect.width / 2), y: Math.round(rect.top + rect.height / 2) }
  })`)
  const firstThree = (list) => String(list.slice(0, 3).map((tab) => tab.title))
  // The order changes while the pointer passes, before any release.
  const reordered = async () => firstThree(await app.execute(readTabs)) === order
  await drag(app, spots[0], letGoBelow ? { x: spots[2].x, y: 300 } : spots[2], {
    via: letGoBelow ? [spots[2]] : [],
    steps: 12,
    arrived: reordered,
  })
}

// Closes the active tab, edited since its file was saved, without saving it.
async function closeWithoutSaving(app) {
  await press(app, 'ctrl+w')
  await app.waitFor('the save question', async () => (await dialogs(app)).join() === 'Save changes?')
  await clickOn(app, '[role=dialog] button', 'Don’t save')
  await app.waitFor('the question to go', async () => (await dialogs(app)).length === 0)
}

describe('tabs, chords and the main menu', () => {
  it('adds a tab with Ctrl+T, and the strip appears with it', () =>
    withWindow(oneTab, {}, async ({ app }) => {
      assert.deepEqual(await app.execute(readTabs), [])
      await press(app, 'ctrl+t')
      const shown = await tabsWhen(app, 'the second tab', (list) => list.length === 2)
      assert.deepEqual(
        shown.map((tab) => [tab.title, tab.active]),
        [
          ["'one'", false],
          ['Untitled', true],
        ],
      )
      await typeText(app, "'two'")
      await press(app, 'ctrl+t')
      await tabsWhen(app, 'the third tab', (list) => list.length === 3 && list[2].active)
      await typeText(app, "'three'")
      await tabsWhen(app, 'the typed titles', (list) => list.map((tab) => tab.title).join() === "'one','two','three'")
    }))

  it('cycles through the tabs with Ctrl+Tab and Ctrl+Shift+Tab, wrapping at both ends', () =>
    withWindow(threeTabs, {}, async ({ app }) => {
      assert.equal(await activeIndex(app), 2)
      const seen = []
      for (const chord of ['ctrl+Tab', 'ctrl+Tab', 'ctrl+shift+Tab', 'ctrl+shift+Tab', 'ctrl+shift+Tab']) {
        const before = await activeIndex(app)
        await press(app, chord)
        await app.waitFor(`the tab after ${chord}`, async () => (await activeIndex(app)) !== before)
        seen.push(await activeIndex(app))
      }
      assert.deepEqual(seen, [0, 1, 0, 2, 1])
    }))

  it('opens the menu from its button, walks it with the arrows, closes it with Escape and runs a row', () =>
    withWindow(oneTab, {}, async ({ app }) => {
      let menu = await openMenu(app, [], 'File')
      assert.deepEqual([menu.left, menu.top], [4, 48])
      assert.equal(menu.rows[0].label, 'New tab')
      await app.saveScreenshot('main-menu.png')

      await press(app, 'Down')
      await menuWhen(app, 'the Edit group', (shown) => shown?.focused === 'Edit' && shown.rows[0].label === 'Undo')
      await press(app, 'Escape')
      await menuClosed(app)

      // View > Tab bar with a single tab, chosen from the keyboard, turns the setting on.
      menu = await openMenu(app, ['Up', 'Up', 'Up'], 'View')
      assert.deepEqual(
        menu.rows.filter((row) => row.on).map((row) => row.label),
        ['Output', 'Web View', 'Align output with code'],
      )
      await app.saveScreenshot('main-menu-view.png')
      await press(app, 'Right')
      await menuWhen(app, 'the first View row', (shown) => shown?.focused === 'Increase font size')
      await press(app, 'Up', 'Up', 'Up')
      await menuWhen(app, 'the tab bar row', (shown) => shown?.focused === 'Tab bar with a single tab')
      await press(app, 'Return')
      await menuClosed(app)

      menu = await openMenu(app, ['Up', 'Up', 'Up'], 'View')
      assert.equal(menu.rows.find((row) => row.label === 'Tab bar with a single tab').on, true)
      await press(app, 'Escape')
      await menuClosed(app)
    }))

  it('moves the first of three tabs to the end when it is dragged over the third', () =>
    withWindow(threeTabs, {}, async ({ app }) => {
      await dragFirstTabOverThird(app, "'two','three','one'", { letGoBelow: true })
      // The order reached stays after the release.
      assert.deepEqual(
        (await app.execute(readTabs)).map((tab) => tab.title),
        ["'two'", "'three'", "'one'"],
      )
    }))

  it('runs with Ctrl+Enter in the editor and inserts no line break', () =>
    withWindow([{ id: 'empty', code: '' }], {}, async ({ app }) => {
      // Auto run off, from the menu: Action > Auto run.
      await openMenu(app, ['Down', 'Down', 'Right', 'Up', 'Up', 'Up'], 'Auto run')
      await press(app, 'Return')
      await menuClosed(app)

      await focusEditor(app)
      await typeText(app, '6 * 7')
      await app.waitFor('the typed code', async () => (await app.execute(readCode)) === '6 * 7')
      // Time enough for a run, which must not come.
      await sleep(800)
      assert.deepEqual(await app.execute(readGroups), [])
      await press(app, 'ctrl+Return')
      const groups = await app.waitFor('the result', async () => {
        const shown = await app.execute(readGroups)
        return shown.length > 0 ? shown : null
      })
      assert.deepEqual(
        groups.map((group) => group.text),
        ['42'],
      )
      assert.equal(await app.execute(readCode), '6 * 7')
    }))

  it('follows the splitter from the first press after a tab was dragged', () =>
    withWindow(threeTabs, {}, async ({ app }) => {
      // After a drop in the page, WebKit sends the next press as a mousedown alone. Let go
      // on the strip, which takes the drop: one refused runs GTK's slide-back animation,
      // and a press during it goes nowhere.
      await dragFirstTabOverThird(app, "'two','three','one'", { letGoBelow: false })
      const { spot: splitter } = await app.execute(readSplit)
      const to = { x: splitter.x - 200, y: splitter.y }
      await drag(app, splitter, to)
      const { share: basis } = await app.execute(readSplit)
      const wanted = await app.execute(
        `const panes = document.querySelector('[data-testid=panes]').getBoundingClientRect()
         return ((arguments[0] - panes.left) / panes.width) * 100`,
        to.x,
      )
      assert.ok(Math.abs(basis - wanted) < 0.5, `the editor's share ${basis}% where the pointer let go, ${wanted}%`)
    }))

  it('saves with Ctrl+S through the native dialog, and again to the same file once changed', () =>
    withWindow([{ id: 'answer', code: '6 * 7' }], { showTabBar: true }, async ({ app, display }) => {
      const path = join(tempDir('tessik-files-'), 'answer.js')
      await press(app, 'ctrl+s')
      const chooser = await app.fileChooser('Save File')
      await app.answerFileChooser(chooser, path, async () => existsSync(path))
      await tabsWhen(app, 'the tab named by its file', (list) => list[0].title === 'answer.js' && !list[0].dirty)
      assert.equal(readFileSync(path, 'utf8'), '6 * 7')

      await focusEditor(app)
      await press(app, 'End')
      await typeText(app, ' + 1')
      await tabsWhen(app, 'the unsaved mark', (list) => list[0].dirty)
      await press(app, 'ctrl+s')
      await tabsWhen(app, 'the unsaved mark to go', (list) => !list[0].dirty)
      assert.equal(readFileSync(path, 'utf8'), '6 * 7 + 1')
      assert.deepEqual(
        await display.visibleWindows().then((shown) => shown.filter((w) => w.name === '"Save File"')),
        [],
      )
    }))

  it('asks before Ctrl+W closes a tab with unsaved changes, and swallows Ctrl+W while it asks', () =>
    withWindow([...oneTab, editedFileTab()], { showTabBar: true }, async ({ app }) => {
      await tabsWhen(app, 'the unsaved mark', (list) => list[1]?.dirty)
      await press(app, 'ctrl+w')
      await app.waitFor('the save question', async () => (await dialogs(app)).join() === 'Save changes?')
      await press(app, 'ctrl+w')
      // Time for the key to close the tab or ask again, which it must not.
      await sleep(500)
      assert.deepEqual(await dialogs(app), ['Save changes?'])
      assert.equal((await app.execute(readTabs)).length, 2)
      await press(app, 'Escape')
      await app.waitFor('the question to go', async () => (await dialogs(app)).length === 0)
      assert.equal((await app.execute(readTabs)).length, 2)

      await closeWithoutSaving(app)
      await tabsWhen(app, 'the tab to close', (list) => list.length === 1)
    }))

  it('reopens the closed tab with Ctrl+Shift+T, its unsaved code kept', () =>
    // Without auto run, so that the reopened tab is not running as it shows.
    withWindow([...oneTab, editedFileTab()], { showTabBar: true, autoRun: false }, async ({ app }) => {
      await closeWithoutSaving(app)
      await tabsWhen(app, 'the tab to close', (list) => list.length === 1)
      await press(app, 'ctrl+shift+t')
      const shown = await tabsWhen(app, 'the reopened tab', (list) => list.length === 2 && list[1].active)
      assert.deepEqual(shown[1], { title: 'answer.js', active: true, running: false, dirty: true })
      await app.waitFor('its code', async () => (await app.execute(readCode)) === '6 * 7 + 1 + 2')
    }))

  it('changes the font size with Ctrl++ and Ctrl+- and resets it with Ctrl+0', () =>
    withWindow(oneTab, {}, async ({ app }) => {
      assert.equal(await fontSize(app), '14px')
      const sizes = []
      for (const chord of ['ctrl+plus', 'ctrl+equal', 'ctrl+KP_Add', 'ctrl+minus', 'ctrl+0']) {
        const before = await fontSize(app)
        await press(app, chord)
        sizes.push(
          await app.waitFor(`the size after ${chord}`, async () => {
            const size = await fontSize(app)
            return size !== before ? size : null
          }),
        )
      }
      assert.deepEqual(sizes, ['15px', '16px', '17px', '16px', '14px'])
    }))

  it('toggles full screen with F11', () =>
    withWindow(oneTab, {}, async ({ app }) => {
      const fullscreen = async () => (await app.netWmState()).includes('_NET_WM_STATE_FULLSCREEN')
      assert.equal(await fullscreen(), false)
      await press(app, 'F11')
      await app.waitFor('full screen', fullscreen)
      await press(app, 'F11')
      await app.waitFor('the window again', async () => !(await fullscreen()))
    }))

  it('marks a running tab and an unsaved one in the strip', () =>
    withWindow(
      [editedFileTab(), { id: 'waits', code: 'await new Promise((done) => setTimeout(done, 60000))' }],
      {},
      async ({ app }) => {
        await tabsWhen(app, 'the running mark', (list) => list[1].running)
        const marks = `return [...document.querySelectorAll('header [role=tab]')].map((tab) => ({
          running: (mark => mark ? getComputedStyle(mark).opacity : null)(tab.querySelector('[role=img][aria-label=Running]')),
          dirty: Boolean(tab.querySelector('[role=img][aria-label="Unsaved changes"]')),
        }))`
        // The mark shows only once the run has lasted 0.3 s.
        const shown = await app.waitFor('the running mark to show', async () => {
          const all = await app.execute(marks)
          return all[1].running === '1' ? all : null
        })
        assert.deepEqual(shown[1], { running: '1', dirty: false })
        assert.deepEqual(shown[0], { running: null, dirty: true })
        await app.saveScreenshot('tab-strip.png')
        await press(app, 'ctrl+period')
        await tabsWhen(app, 'the run to stop', (list) => !list[1].running)
      },
    ))

  it('opens the menu beside the activity bar once the View menu shows the bar, and runs a row clicked with the pointer', () =>
    withWindow(oneTab, {}, async ({ app }) => {
      await openMenu(app, ['Up', 'Up', 'Up', 'Right', 'Up', 'Up', 'Up', 'Up'], 'Activity bar')
      await press(app, 'Return')
      await menuClosed(app)
      await clickOn(app, 'nav button[aria-haspopup=menu]')
      const menu = await menuWhen(app, 'the menu beside the bar', (shown) => shown?.focused === 'File')
      assert.deepEqual([menu.left, menu.top], [68, 8])

      // Moving onto a group shows its rows; a click on a row closes the menu and runs it.
      const view =
        await app.execute(`const r = document.querySelectorAll('[role=menuitem][aria-haspopup=menu]')[4].getBoundingClientRect()
        return { x: Math.round(r.left + r.width / 2), y: Math.round(r.top + r.height / 2) }`)
      await app.pointerTo(view.x, view.y)
      await menuWhen(app, 'the View rows', (shown) => shown?.focused === 'View')
      await app.saveScreenshot('main-menu-activity-bar.png')
      await clickOn(app, '[role=menu][aria-label=View] [role=menuitem]', 'Vertical layout')
      await menuClosed(app)
      await app.waitFor('the stacked layout', async () => (await app.execute(readSplit)).stacked)
    }))
})

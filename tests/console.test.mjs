// The console, the run controls and the status bar in the real window, with
// the real engine: logs and errors with their tags and lines, Run with auto
// run off, Stop on an endless loop, the engine's loss and return, and Vim's
// mode in the status bar.
import { describe, it } from 'node:test'
import assert from 'node:assert/strict'
import { setTimeout as sleep } from 'node:timers/promises'
import {
  clickOn,
  editorShown,
  enginePids,
  focusEditor,
  killEngineAndNext,
  lifetime,
  press,
  readGroups,
  retype,
  savedSession,
  stuckBanner,
  tokenColour,
  useApp,
} from './harness.mjs'

// A saved session with one tab of `code` and the given settings.
const oneTab = (code, settings) => ({ session: { tabs: [{ id: 'console-tab', code }], settings } })

// The console as drawn: its views, the one chosen, its rows (each its tag, text and
// line link) and the buttons below the rows.
const readConsole = `
  const panel = document.querySelector('aside')
  if (!panel) return null
  const items = [...panel.querySelectorAll('[role=tabpanel] [data-id]')]
  return {
    tabs: [...panel.querySelectorAll('[role=tab]')].map((tab) => tab.textContent),
    selected: panel.querySelector('[role=tab][aria-selected=true]').textContent,
    rows: items.map((item) => ({
      tag: item.querySelector('b').textContent,
      text: item.querySelector('b + div').textContent,
      at: item.firstElementChild.querySelector('button')?.textContent ?? null,
    })),
    buttons: items.flatMap((item) => [...item.querySelectorAll(':scope > button')].map((button) => button.textContent)),
  }
`

// The status bar as drawn: its texts, the look of the run mode (its colour, as the
// style sheet's token: live, off or lost) and its alert.
const readStatus = `
  const token = ${tokenColour}
  const footer = document.querySelector('footer')
  const colour = getComputedStyle(footer.querySelector('[data-testid=mode]')).color
  const looks = { live: '--fg', off: '--dim', lost: '--c-error' }
  return {
    texts: [...footer.children].map((node) => node.textContent).filter(Boolean),
    mode: Object.keys(looks).find((look) => token(looks[look]) === colour) ?? colour,
    alert: footer.querySelector('[role=alert]')?.textContent ?? null,
  }
`

// Run's name, and the look of Stop: off when there is nothing to stop, else by its
// colour (the style sheet's token): live while a run goes on, stuck when not responding.
const readRunControls = `
  const token = ${tokenColour}
  const run = document.querySelector('button[aria-label^=Run]')
  const stop = document.querySelector('button[aria-label^=Stop]')
  const background = getComputedStyle(stop).backgroundColor
  const looks = { live: '--fg', stuck: '--accent' }
  const look = Object.keys(looks).find((name) => token(looks[name]) === background) ?? background
  return { run: run.getAttribute('aria-label'), stop: stop.getAttribute('aria-disabled') === 'true' ? 'off' : look }
`

async function when(app, what, script, check) {
  return app.waitFor(what, async () => {
    const value = await app.execute(script)
    return check(value) ? value : null
  })
}

// Kills the engine that started last and answers once the host has started another.
async function killEngine(app, dataHome) {
  const pids = enginePids(dataHome)
  process.kill(pids.at(-1), 'SIGKILL')
  await app.waitFor('a new engine', () => enginePids(dataHome).length > pids.length)
}

describe('console, run controls and status bar', () => {
  const code = ["console.log('hello', { a: 1 })", "console.warn('careful')", "throw new TypeError('boom')"].join('\n')
  const running = useApp(oneTab(code, { showConsole: true, loopProtection: false }))

  it('lists logs, warnings and errors with their tags and line links, and moves the cursor to a line', async () => {
    const { app } = running
    const panel = await when(
      app,
      'the console rows',
      readConsole,
      (p) => p?.rows.length === 2 && p.tabs[1] === 'Errors (1)',
    )
    assert.deepEqual(panel, {
      tabs: ['Console (2)', 'Errors (1)'],
      selected: 'Console (2)',
      rows: [
        { tag: 'Log', text: 'hello { a: 1 }', at: 'line 1' },
        { tag: 'Warning', text: 'careful', at: 'line 2' },
      ],
      buttons: [],
    })
    const status = await app.execute(readStatus)
    assert.deepEqual(status.texts, ['Live mode', 'Console (2)', '1 error', 'Ln 1, Col 1', 'UTF-8'])
    await app.saveScreenshot('console.png')

    await clickOn(app, 'aside button', 'line 2')
    await when(app, 'the cursor on line 2', readStatus, (s) => s.texts.includes('Ln 2, Col 1'))
  })

  it('opens the errors view from the status bar, with the whole error and its Go to line button', async () => {
    const { app } = running
    await clickOn(app, 'footer button', '1 error')
    const panel = await when(app, 'the errors view', readConsole, (p) => p.selected === 'Errors (1)')
    assert.deepEqual(panel.rows, [{ tag: 'Error', text: 'TypeError: boom', at: null }])
    assert.deepEqual(panel.buttons, ['Go to line 3'])
    await app.saveScreenshot('console-errors.png')
    await app.saveScreenshot('status-bar.png', 'footer')
    await clickOn(app, 'aside button', 'Go to line 3')
    await when(app, 'the cursor on line 3', readStatus, (s) => s.texts.includes('Ln 3, Col 1'))
  })

  it('stops an endless loop, after which the tab runs again at once', async () => {
    const { app } = running
    await retype(app, 'while (true) {}')
    await when(app, 'the spinner', readRunControls, (c) => c.stop === 'live')
    assert.equal((await app.execute(readRunControls)).run, 'Running. Click to run again (Ctrl+Enter)')
    // Busy for 3 s, the run is marked as not responding: Stop turns red and the
    // banner stands in the panes' corner, clear of the console below them.
    await when(app, 'the red Stop', readRunControls, (c) => c.stop === 'stuck')
    const boxes = await app.execute(
      `
      const box = (selector) => document.querySelector(selector).getBoundingClientRect()
      return { panes: box('[data-testid=panes]'), banner: box(arguments[0]), console: box('aside') }`,
      stuckBanner,
    )
    assert.equal(Math.round(boxes.panes.bottom - boxes.banner.bottom), 16)
    assert.equal(Math.round(boxes.panes.right - boxes.banner.right), 16)
    assert.ok(boxes.console.top >= boxes.panes.bottom)
    await app.saveScreenshot('stuck.png')
    await clickOn(app, 'button[aria-label^=Stop]')
    await when(app, 'the run to end', readRunControls, (c) => c.stop === 'off' && c.run === 'Run (Ctrl+Enter)')
    await retype(app, '6 * 7')
    await app.waitFor('the new result', async () => (await app.execute(readGroups)).some((g) => g.text === '42'))
  })

  it('says the engine is disconnected while it is lost, and live again once the host has started another', async () => {
    const { app, dataHome } = running
    await retype(app, '6 * 7')
    await app.waitFor('the result', async () => (await app.execute(readGroups)).some((g) => g.text === '42'))
    // The session save that the last edit scheduled comes 400 ms later; cut off by
    // the loss, it would be reported in a dialog that takes the typing below.
    await app.waitFor('the last edit saved', () => savedSession(dataHome).tabs[0].code === '6 * 7')
    await app.execute(`
      window.__modes = []
      const footer = document.querySelector('footer')
      new MutationObserver(() => window.__modes.push(footer.querySelector('[data-testid=mode]').textContent))
        .observe(footer, { subtree: true, childList: true, characterData: true })`)
    await killEngine(app, dataHome)
    await when(app, 'the live mode again', readStatus, (s) => s.texts[0] === 'Live mode')
    assert.ok((await app.execute('return window.__modes')).includes('Engine disconnected'))
    await retype(app, '2 * 3')
    await app.waitFor('a result from the new engine', async () =>
      (await app.execute(readGroups)).some((g) => g.text === '6'),
    )
  })

  it('stays disconnected when the next engine dies within 2 s of its start', async () => {
    const { app, dataHome } = running
    // An engine that lived 2 s is replaced once.
    await app.waitFor('an engine', () => enginePids(dataHome).length > 0)
    const [engine] = enginePids(dataHome)
    await app.waitFor('the engine to have lived 2 s', () => lifetime(engine) > 2100, { timeout: 30000 })
    await killEngineAndNext(enginePids(dataHome).at(-1))
    const status = await when(app, 'the lasting loss', readStatus, (s) => s.alert === 'Engine disconnected')
    assert.equal(status.mode, 'lost')
    await app.saveScreenshot('status-offline.png', 'footer')
    // Time for a third engine, which must not come.
    await sleep(1000)
    assert.equal((await app.execute(readStatus)).alert, 'Engine disconnected')
  })
})

describe('manual runs and Vim', () => {
  const running = useApp(oneTab('40 + 2', { autoRun: false, vim: true }))

  it('runs only from the Run button while auto run is off', async () => {
    const { app } = running
    const status = await when(app, 'the status bar', readStatus, (s) => s.texts.length > 0)
    assert.equal(status.mode, 'off')
    assert.equal(status.texts[0], 'Manual run')
    // Time enough for a run, which must not come.
    await sleep(1000)
    assert.deepEqual(await app.execute(readGroups), [])
    await clickOn(app, 'button[aria-label^=Run]')
    await app.waitFor('the result', async () => (await app.execute(readGroups)).some((g) => g.text === '42'))
  })

  it('starts Vim and shows its mode in the status bar', async () => {
    const { app } = running
    const vim = () => app.execute(`return document.querySelector('footer').textContent`)
    await app.waitFor('the normal mode', async () => /NORMAL/.test(await vim()))
    await focusEditor(app)
    await press(app, 'i')
    await app.waitFor('the insert mode', async () => /INSERT/.test(await vim()))
    await app.saveScreenshot('status-bar-vim.png', 'footer')
    await press(app, 'Escape')
    await app.waitFor('the normal mode again', async () => /NORMAL/.test(await vim()))
  })
})

describe('a long console', () => {
  const count = 2000
  const code = `for (let i = 0; i < ${count}; i++) console.log('row ' + i)`
  const running = useApp(oneTab(code, { showConsole: true }))
  // Each row as a copy reads it: its tag, its text and its line link, each on a line.
  const rowsText = (from, to) =>
    Array.from({ length: to - from }, (_, index) => `LOG\nrow ${from + index}\nline 1\n`).join('')

  // The rows drawn in view, the text of the first and last that stand fully within the rows block.
  const readView = `
    const box = document.querySelector('aside [role=tabpanel]')
    const edge = box.getBoundingClientRect()
    const inside = [...box.querySelectorAll('[data-id]')].filter((row) => {
      const rect = row.getBoundingClientRect()
      return rect.top >= edge.top && rect.bottom <= edge.bottom
    })
    return {
      count: document.querySelector('aside [role=tab]').textContent,
      drawn: box.querySelectorAll('[data-id]').length,
      first: inside[0]?.querySelector('b + div').textContent,
      last: inside.at(-1)?.querySelector('b + div').textContent,
    }
  `
  const scrollRows = (app, where) =>
    app.execute(`const box = document.querySelector('aside [role=tabpanel]'); box.scrollTop = ${where}`)

  // Selects from the start of one row to the end of another and copies with
  // Ctrl+C; gives what the copy put on the clipboard.
  async function copyRows(app, from, to) {
    await app.execute(`
      window.__copied = null
      window.addEventListener('copy', (event) => {
        window.__copied = event.defaultPrevented ? event.clipboardData.getData('text/plain') : getSelection().toString()
      }, { once: true })
      // Out of the editor, which would copy its own line.
      document.querySelector('aside [role=tab]').focus()
    `)
    const select = `
      const text = (row) => {
        const walker = document.createTreeWalker(document.querySelector('aside [role=tabpanel]'), NodeFilter.SHOW_TEXT)
        while (walker.nextNode()) if (walker.currentNode.nodeValue === row) return walker.currentNode
        return null
      }
      const start = text(arguments[0])
      const end = text(arguments[1])
      if (!start || !end) return false
      getSelection().setBaseAndExtent(start.parentElement.closest('[data-id]'), 0, end.parentElement.closest('[data-id]'), 1)
      return true
    `
    await app.waitFor('the ends drawn', () => app.execute(select, `row ${from}`, `row ${to}`))
    await press(app, 'ctrl+c')
    return app.waitFor('the copy', () => app.execute('return window.__copied'))
  }

  it('keeps to its end, and shows its first rows once scrolled to the top, drawing only rows near the view', async () => {
    const { app } = running
    const end = await when(app, 'the last row', readView, (view) => view.last === `row ${count - 1}`)
    assert.equal(end.count, `Console (${count})`)
    assert.ok(end.drawn < 200, `${end.drawn} rows drawn`)
    await app.saveScreenshot('console-long-end.png')
    await scrollRows(app, 0)
    const top = await when(app, 'the first row', readView, (view) => view.first === 'row 0')
    assert.ok(top.drawn < 200, `${top.drawn} rows drawn`)
  })

  it('copies rows as the web view does, also over rows it does not draw', async () => {
    const { app } = running
    await when(app, 'the last row', readView, (view) => view.last === `row ${count - 1}`)
    // The editor takes the focus, and with it the selection, once it has loaded.
    await editorShown(app)
    // Within the rows drawn, the web view copies the selection itself.
    assert.equal(await copyRows(app, count - 5, count - 1), rowsText(count - 5, count))
    // Begun at the top and ended at the bottom, the selection reaches over rows not drawn.
    await scrollRows(app, 0)
    await when(app, 'the first row', readView, (view) => view.first === 'row 0')
    await app.execute(`
      const walker = document.createTreeWalker(document.querySelector('aside [role=tabpanel]'), NodeFilter.SHOW_TEXT)
      while (walker.nextNode()) if (walker.currentNode.nodeValue === 'row 0') break
      getSelection().setBaseAndExtent(walker.currentNode, 0, walker.currentNode, 1)
    `)
    await scrollRows(app, 'box.scrollHeight')
    await when(app, 'the last row', readView, (view) => view.last === `row ${count - 1}`)
    assert.equal(await copyRows(app, 0, count - 1), rowsText(0, count))
  })
})

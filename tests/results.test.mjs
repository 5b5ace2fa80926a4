// The product as a user meets it: the welcome program's results beside their
// lines, typing and running, errors, value trees, the splitter, and the session
// kept across a restart. The real window, the real engine, a fresh data folder.
import { describe, it } from 'node:test'
import assert from 'node:assert/strict'
import { writeFileSync } from 'node:fs'
import { join } from 'node:path'
import {
  clickOn,
  drag,
  focusEditor,
  groupsWhen,
  openNested,
  press,
  readCode,
  readErrorMarks,
  readSplit,
  savedSession,
  typeText,
  useApp,
  welcomeResults,
  withApp,
} from './harness.mjs'

// Closes with the window's own close button, which saves the session first.
async function closeByButton(app) {
  await app.execute(`document.querySelector('header button[aria-label=Close]').click()`)
  await app.waitFor('the window to close', () =>
    app.execute('return 1').then(
      () => false,
      () => true,
    ),
  )
  await app.close()
}

// The welcome program's names are English ones, as the interface language is by default.
describe('the results beside the code', () => {
  const running = useApp()

  /** Types `line` on a line of its own after the welcome program, once its results show. */
  const typeAtEnd = async (app, line) => {
    await welcomeResults(app)
    await focusEditor(app)
    await press(app, 'ctrl+End', 'Return')
    await typeText(app, line)
  }

  it('shows the welcome program with its four results beside lines 4, 6, 8 and 10', async () => {
    const { app } = running
    const groups = await welcomeResults(app)
    assert.deepEqual(
      groups.map((g) => g.line),
      [4, 6, 8, 10],
    )
    assert.match(groups[0].text, /dish: 'cake'/)
    assert.match(groups[1].text, /'FLOUR'/)
    assert.match(groups[2].text, /out of the oven/)
    assert.match(groups[3].text, /80/)
    await app.saveScreenshot('first-start.png')
  })

  it('runs a line typed at the end and shows its value beside it', async () => {
    const { app } = running
    await typeAtEnd(app, '1 + 1')
    const groups = await groupsWhen(app, 'the new result', (g) => g.some((x) => x.text === '2'))
    const lines = (await app.execute(readCode)).split('\n')
    const typed = lines.findIndex((line) => line.trim() === '1 + 1') + 1
    assert.deepEqual(
      groups.filter((g) => g.text === '2').map((g) => g.line),
      [typed],
    )
  })

  it('shows a thrown error at its line and marks the line', async () => {
    const { app } = running
    await typeAtEnd(app, "throw new TypeError('boom')")
    // Lines typed halfway fail too: wait for the whole line's error.
    const groups = await groupsWhen(app, 'the error entry', (g) => g.some((x) => x.err && x.text.includes('boom')))
    const lines = (await app.execute(readCode)).split('\n')
    const thrown = lines.findIndex((line) => line.includes('throw new TypeError')) + 1
    const error = groups.find((g) => g.err)
    assert.equal(error.line, thrown)
    assert.match(error.text, /boom/)
    assert.doesNotMatch(error.text, /TypeError: boom/)
    const marks = await app.waitFor('the error mark', async () => {
      const lines = await app.execute(readErrorMarks)
      return lines.length > 0 ? lines : null
    })
    assert.deepEqual(marks, [thrown])
  })

  it('opens a nested object level by level, fetching the deeper levels', async () => {
    const { app } = running
    const nest = (depth) => (depth === 0 ? "'bottom'" : `{ level${depth}: ${nest(depth - 1)} }`)
    const line = `;(${nest(10)})`
    await typeAtEnd(app, line)
    // X input reaches the page a while after xdotool returns.
    await app.waitFor('the typed line', async () => (await app.execute(readCode)).includes(line))
    await groupsWhen(app, 'the nested value', (g) => g.some((x) => x.text.includes('level10')))
    // The editor closes brackets as they are typed, so the code ran whole
    // several times while the line was typed, and a later run may rebuild the
    // output meanwhile.
    const text = await openNested(app, 'level10', "level1: 'bottom'")
    assert.match(text, /level1: 'bottom'/)
  })

  it('stops the splitter at 90 when dragged past the edge, and keeps code and layout across a restart', async () => {
    let { app } = running
    const { dataHome, restart } = running
    await welcomeResults(app)
    const { spot: splitter } = await app.execute(readSplit)
    const width = await app.execute('return innerWidth')
    // Past the window's edge the page sees the pointer no more, but the splitter stops.
    const near90 = ({ share }) => Math.abs(share - 90) < 0.5
    const stopped = async () => near90(await app.execute(readSplit))
    await drag(app, splitter, { x: width + 200, y: splitter.y }, { watch: false, arrived: stopped })
    const { share } = await app.execute(readSplit)
    assert.ok(near90({ share }), `the code's share ${share}%`)
    // A line typed just before closing reaches the session only through the save
    // that the close waits for: the timed save comes 400 ms after the last change.
    await focusEditor(app)
    await press(app, 'ctrl+End', 'Return')
    await typeText(app, '3 + 4')
    // X input reaches the page a while after xdotool returns.
    const code = await app.waitFor('the typed line', async () => {
      const drawn = await app.execute(readCode)
      return drawn.endsWith('\n3 + 4') ? drawn : null
    })
    await closeByButton(app)
    const saved = savedSession(dataHome)
    assert.equal(saved.settings.split, 90)
    assert.match(saved.tabs[0].code, /\n3 \+ 4$/)

    // Start stacked this time, for the second screenshot.
    saved.settings.vertical = true
    writeFileSync(join(dataHome, 'tessik', 'session.json'), JSON.stringify(saved))
    app = await restart()
    await groupsWhen(app, 'the restored results', (g) => g.some((x) => x.text === '7'))
    // The editor loads after the results: the code shows as text until then.
    await app.waitFor('the restored code in the editor', async () => (await app.execute(readCode)) === code)
    const layout = await app.execute(readSplit)
    assert.ok(near90(layout), `the code's share ${layout.share}%`)
    assert.equal(layout.stacked, true)

    // Stacked, the splitter follows the pointer's height.
    const panes = await app.execute(
      `const r = document.querySelector('[data-testid=panes]').getBoundingClientRect(); return { top: r.top, height: r.height }`,
    )
    const target = Math.round(panes.top + panes.height * 0.55)
    await drag(app, layout.spot, { x: layout.spot.x, y: target })
    const stacked = await app.execute(readSplit)
    const wanted = ((target - panes.top) / panes.height) * 100
    assert.ok(Math.abs(stacked.share - wanted) < 0.5, `share ${stacked.share}, where the pointer let go ${wanted}`)
    await app.saveScreenshot('stacked.png')
  })
})

describe('the results without highlighting', () => {
  it('draws every part of every entry in the text colour, the Warning label too', async () => {
    const tabs = [
      {
        id: 'plain',
        code: "console.warn('careful')\nconsole.error('bad')\n;['a', 1, null]\nthrow new Error('boom')\n",
      },
    ]
    await withApp(
      { windowManager: false, session: { tabs, settings: { outputHighlighting: false } } },
      async ({ app }) => {
        await groupsWhen(app, 'the four results', (g) => g.length === 4)
        const colours = await app.execute(`
        const pane = document.querySelector('[data-testid=output]')
        const text = getComputedStyle(pane).color
        return [...pane.querySelectorAll('[data-testid=output-group] span')]
          .filter((span) => getComputedStyle(span).color !== text)
          .map((span) => span.className + ': ' + span.textContent)`)
        assert.deepEqual(colours, [])
      },
    )
  })
})

describe('a flood of output', () => {
  // A Node run stops at 10,000 entries. A browser run's page has no such limit
  // and sends its entries in batches, the oldest itself past a bound: 15,000 go
  // past it.
  const floods = [
    { runtime: 'node', lines: 9999, counted: /10,?000/ },
    { runtime: 'browser', lines: 14999, counted: /15,?000/ },
  ]
  for (const { runtime, lines, counted } of floods) {
    it(`reaches the pane whole and in order, its last line after the rest (${runtime} run)`, async () => {
      const code = `for (let i = 0; i < ${lines}; i++) console.log('line ' + i)\nconsole.log('last')\n`
      const tabs = [{ id: 'flood', code, runtime }]
      await withApp({ windowManager: false, session: { tabs } }, async ({ app }) => {
        // A restored browser tab waits to be run.
        if (runtime === 'browser') await clickOn(app, 'button[aria-label^=Run]')
        const count = `return document.querySelector('footer button')?.textContent ?? ''`
        await app.waitFor('every line counted', async () => counted.test(await app.execute(count)), { timeout: 60000 })
        // Scrolled to the end, the pane draws the long group's end and the line after it.
        const end = `line ${lines - 2} line ${lines - 1}`
        const groups = await app.waitFor(
          'the end of the output',
          async () => {
            const texts = await app.execute(`
              const pane = document.querySelector('[data-testid=output]')
              pane.scrollTop = pane.scrollHeight
              return [...pane.querySelectorAll('[data-testid=output-group]')].map((group) => group.textContent)`)
            return texts.at(-1) === 'last' && texts.at(-2)?.endsWith(end) ? texts : null
          },
          { timeout: 60000 },
        )
        assert.equal(groups.length, 2)
      })
    })
  }
})

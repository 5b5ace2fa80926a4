// Browser runs as a user meets them in the real window: the page beside the
// results, its console and values in the output pane, messages that other
// frames or older runs forge, a page that stops answering, and pages that go on
// running while they are out of sight. The real engine serves the pages.
import { beforeEach, describe, it } from 'node:test'
import assert from 'node:assert/strict'
import { setTimeout as sleep } from 'node:timers/promises'
import {
  clickOn,
  drag,
  groupsWhen,
  openNested,
  outputText,
  replaceCode,
  stuckBanner,
  useApp,
  withApp,
} from './harness.mjs'

const tabId = 'web-tab'
// The frame of a browser run's page, in a window of one tab.
const frame = 'iframe'
const webEmpty = 'The page shows up here when the code runs on the Web.'

/** The page address of the frame shown, once there is one other than `old`. */
function pageShown(app, old = null) {
  return app.waitFor('the page', async () => {
    const src = await app.execute(
      `return [...document.querySelectorAll('iframe')].find((f) => getComputedStyle(f).visibility === 'visible')?.src ?? null`,
    )
    return src !== null && src !== old ? src : null
  })
}

const bannerShown = (app) => app.execute(`return !!document.querySelector(arguments[0])`, stuckBanner)

// Whether the web view shows: the page's frame, or the note that stands there without one.
const webShown = (app) =>
  app.execute(
    `const inside = document.querySelector(arguments[0]) ?? [...document.querySelectorAll('p')].find((p) => p.textContent === arguments[1])
     return inside ? getComputedStyle(inside).visibility === 'visible' : false`,
    frame,
    webEmpty,
  )

// The splitter between the output and the web view.
const webSplit = '[data-testid=panes] section [role=separator]'

describe('browser runs in the web view', () => {
  const nest = (depth) => (depth === 0 ? "'bottom'" : `{ level${depth}: ${nest(depth - 1)} }`)
  const firstCode = ["document.body.textContent = 'hi'", "console.log('from the page', 6 * 7)", `;(${nest(10)})`].join(
    '\n',
  )
  // The tests after the first start with the Web switch on and the page shown, once run:
  // a restored browser tab waits to be run.
  const running = useApp({ session: { tabs: [{ id: tabId, code: firstCode, runtime: 'browser' }] } })
  beforeEach(() => clickOn(running.app, 'button[aria-label^=Run]'))
  const pageResults = (app) => groupsWhen(app, 'the page results', (g) => g.some((x) => x.text.includes('level10')))

  it('shows the page once the Web switch is on, and the page’s console and values beside their lines', () =>
    withApp({ session: { tabs: [{ id: tabId, code: firstCode }] } }, async ({ app }) => {
      // In Node the code fails at once: there is no document.
      await groupsWhen(app, 'the Node run', (groups) => groups.some((group) => group.err))
      assert.equal(await webShown(app), false)
      await clickOn(app, '[role=switch]')
      await pageShown(app)
      const groups = await pageResults(app)
      assert.deepEqual(
        groups.map((group) => [group.line, group.err]),
        [
          [1, false],
          [2, false],
          [3, false],
        ],
      )
      assert.deepEqual(
        groups.slice(0, 2).map((group) => group.text),
        ["'hi'", 'from the page 42'],
      )
      assert.equal(await app.executeInFrame(frame, `return document.body.textContent.trim()`), 'hi')
      const shown = await app.execute(
        `const frame = document.querySelector(arguments[0])
      return { title: frame.title, sandbox: frame.getAttribute('sandbox'), empty: [...document.querySelectorAll('p')].some((p) => p.textContent === arguments[1]) }`,
        frame,
        webEmpty,
      )
      assert.deepEqual(shown, {
        title: "Web View: document.body.textContent = 'hi'",
        sandbox:
          'allow-scripts allow-same-origin allow-forms allow-modals allow-popups allow-downloads allow-pointer-lock',
        empty: false,
      })
      await app.saveScreenshot('browser-run.png')
    }))

  // The window draws without OpenGL on a machine without a GPU, as here; its pages do not.
  it('gives a page WebGL', async () => {
    const { app } = running
    await replaceCode(app, "document.createElement('canvas').getContext('webgl')?.getParameter(0x1f02) ?? 'none'")
    const groups = await groupsWhen(app, 'the WebGL version', (g) => /WebGL|none/.test(g[0]?.text))
    assert.match(groups[0].text, /^'WebGL 1\.0/)
  })

  it('fetches the deeper levels of a page’s value from the page', async () => {
    const { app } = running
    await pageResults(app)
    const text = await openNested(app, 'level10', "level1: 'bottom'")
    assert.match(text, /level1: 'bottom'/)
  })

  it('follows the pointer over the page while its splitter is dragged', async () => {
    const { app } = running
    await pageShown(app)
    const splitter = await app.execute(
      `
      const r = document.querySelector(arguments[0]).getBoundingClientRect()
      return { x: Math.round(r.left + r.width / 2), y: Math.round(r.top + r.height / 2) }`,
      webSplit,
    )
    // Down into the page, which must not take the pointer meanwhile.
    await drag(app, splitter, { x: splitter.x, y: splitter.y + 150 })
    const moved = await app.execute(`return document.querySelector(arguments[0]).getBoundingClientRect().top`, webSplit)
    assert.ok(Math.abs(moved - (splitter.y + 150)) <= 3, `the splitter stands at ${moved}`)
    // Once let go, the page takes the pointer again.
    assert.equal(
      await app.execute(`return getComputedStyle(document.querySelector(arguments[0])).pointerEvents`, frame),
      'auto',
    )
  })

  it('ignores messages that another frame or an older run posts for the tab', async () => {
    const { app } = running
    const old = await pageShown(app)
    await replaceCode(
      app,
      [
        'const runId = Number(location.pathname.split("/")[2])',
        `const forged = (text, id) => ({ pimzel: true, tab: '${tabId}', runId: id, ev: 'entries', entries: [{ line: 1, kind: 'log', text }] })`,
        "parent.postMessage(forged('from an older run', runId - 1), '*')",
        "const inner = document.createElement('iframe')",
        "inner.setAttribute('srcdoc', `<script>top.postMessage(${JSON.stringify(forged('from another frame', runId))}, '*')<\\/script>`)",
        'document.body.append(inner)',
        "inner.onload = () => setTimeout(() => console.log('the page itself'), 300)",
      ].join('\n'),
    )
    await pageShown(app, old)
    await groupsWhen(app, 'the page’s own entry', (g) => g.some((x) => x.text.includes('the page itself')))
    // Time for the forged entries, which must not show.
    await sleep(500)
    const output = await app.execute(outputText)
    assert.doesNotMatch(output, /from an older run|from another frame/)
  })

  it('marks a page that stops answering as not responding within 5 s, and stops it on Terminate', async () => {
    const { app } = running
    const old = await pageShown(app)
    await replaceCode(
      app,
      [
        "document.body.textContent = 'This page no longer answers.'",
        // Every message to the page, the pings too, ends here.
        "addEventListener('message', (event) => event.stopImmediatePropagation(), true)",
      ].join('\n'),
    )
    await pageShown(app, old)
    const shownAt = Date.now()
    await app.waitFor('the not-responding banner', () => bannerShown(app), { timeout: 8000 })
    const after = Date.now() - shownAt
    assert.ok(after > 3500 && after < 6500, `shown ${after} ms after the page`)
    const banner = await app.execute(`return document.querySelector(arguments[0]).textContent`, stuckBanner)
    assert.match(banner, /This tab is not responding\..*The code has kept its process busy/)
    await app.saveScreenshot('not-responding.png')

    await clickOn(app, `${stuckBanner} button`, 'Wait')
    await app.waitFor('the banner to go', async () => !(await bannerShown(app)))
    await app.waitFor('the banner back after the wait', () => bannerShown(app), { timeout: 14000 })
    await clickOn(app, `${stuckBanner} button`, 'Terminate')
    await app.waitFor('the page to stop', () =>
      app.execute(`return !document.querySelector(arguments[0]) && !document.querySelector('iframe')`, stuckBanner),
    )
    assert.equal(
      await app.execute(
        `return [...document.querySelectorAll('p')].some((p) => p.textContent === arguments[0])`,
        webEmpty,
      ),
      true,
    )
  })

  it('ends an endless loop by loop protection and stays usable', async () => {
    const { app } = running
    await replaceCode(app, 'while (true) {}')
    const groups = await groupsWhen(app, 'the loop error', (g) => g.some((x) => x.err))
    assert.deepEqual(
      groups.map((group) => [group.line, group.err]),
      [[1, true]],
    )
    assert.match(groups[0].text, /possible infinite loop on line 1\. Loop protection stopped it\./)
    assert.equal(await bannerShown(app), false)
  })

  it('keeps a page running and answering while the web view is turned off', async () => {
    const { app } = running
    const old = await pageShown(app)
    await replaceCode(app, "let ticks = 0\nsetInterval(() => console.log('tick', ++ticks), 250)")
    const page = await pageShown(app, old)
    await groupsWhen(app, 'the first ticks', (g) => g.some((x) => x.text.includes('tick 2')))
    await clickOn(app, 'button[aria-pressed]')
    await app.waitFor('the web view off', () => webShown(app).then((shown) => !shown))
    const ticks = () =>
      app.execute(
        `return [...document.querySelectorAll('[data-testid=output-entry]')].filter((e) => e.textContent.startsWith('tick')).length`,
      )
    const before = await ticks()
    // Longer than a silent page has before it is marked, which it must not be.
    await sleep(5500)
    assert.ok((await ticks()) > before + 10, `${before} ticks, then ${await ticks()}`)
    assert.equal(await bannerShown(app), false)
    await clickOn(app, 'button[aria-pressed]')
    assert.equal(await pageShown(app), page)
  })

  it('gives the keyboard back to the editor when a new page takes it, and lets a click move it into the page', async () => {
    const { app, display } = running
    const old = await pageShown(app)
    await replaceCode(
      app,
      ["const field = document.createElement('input')", 'document.body.append(field)', 'field.focus()'].join('\n'),
    )
    await pageShown(app, old)
    await app.waitFor('the page’s field to have been focused', () =>
      app.executeInFrame(frame, `return document.querySelector('input') !== null`),
    )
    await app.waitFor('the editor to hold the focus', () =>
      app.execute(`return document.activeElement.closest('[role=code]') !== null`),
    )

    // The field stands at the page's top left corner, inside its 8 px margin.
    const spot = await app.execute(
      `const r = document.querySelector(arguments[0]).getBoundingClientRect(); return { x: Math.round(r.left + 20), y: Math.round(r.top + 18) }`,
      frame,
    )
    const window = await app.windowId()
    await display.x('xdotool', ['mousemove', '--window', window, String(spot.x), String(spot.y), 'click', '1'])
    await display.x('xdotool', ['type', '--delay', '15', 'typed'])
    const value = await app.waitFor('the typing in the page', async () => {
      const typed = await app.executeInFrame(frame, `return document.querySelector('input').value`)
      return typed === 'typed' ? typed : null
    })
    assert.equal(value, 'typed')
  })
})

describe('browser runs in two tabs', () => {
  // Each page counts in its own text, ten times a second.
  const counter = 'let count = 0\nsetInterval(() => { document.body.textContent = String(++count) }, 100)'
  const tabs = ['first', 'second'].map((id) => ({ id, code: `// ${id}\n${counter}`, runtime: 'browser' }))
  const running = useApp({ session: { tabs } })

  it('keeps the page of a tab in the background running and answering', async () => {
    const { app } = running
    // The first tab's page, shown or not.
    const firstPage = 'iframe[title="Web View: // first"]'
    const count = () => app.executeInFrame(firstPage, `return Number(document.body.textContent)`)
    // Restored browser tabs wait to be run.
    await clickOn(app, 'button[aria-label^=Run]')
    const first = await pageShown(app)
    await app.waitFor('the first page counting', async () => (await count()) > 0)
    await clickOn(app, 'header [role=tab]', 1)
    await clickOn(app, 'button[aria-label^=Run]')
    await pageShown(app, first)
    const frames = await app.execute(
      `return [...document.querySelectorAll('iframe')].map((f) => ({ src: f.src, away: getComputedStyle(f).visibility === 'hidden' }))`,
    )
    assert.deepEqual(
      frames.find((shown) => shown.src === first),
      { src: first, away: true },
    )
    const before = await app.executeInFrame(firstPage, `return Number(document.body.textContent)`)
    // Longer than a page that does not answer has before it is marked, which it must not be.
    await sleep(5500)
    await clickOn(app, 'header [role=tab]', 0)
    assert.equal(await pageShown(app), first)
    assert.ok((await count()) >= before + 40, `counted from ${before} to ${await count()}`)
    // Time for the banner, which must not come.
    await sleep(1200)
    assert.equal(await bannerShown(app), false)
  })
})

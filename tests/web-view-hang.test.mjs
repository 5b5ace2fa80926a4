// A browser run whose page never yields. The page shares the web view's process with
// the app's own page, which stops with it: a loop is stopped by the loop guard, which
// browser runs keep whatever the setting, but other code that never yields (here a
// recursion without end) holds the process until the host's banner offers Terminate,
// which brings the app's page back in a new process with everything typed and each
// editor as it was. WebDriver sees neither the host's widgets nor a page whose process
// is busy, and its session ends with that process, so the test reads the banner and the
// page through the test build's seams and looks at the window as the X server holds it.
import { describe, it } from 'node:test'
import assert from 'node:assert/strict'
import { readFileSync } from 'node:fs'
import { join } from 'node:path'
import { setTimeout as sleep } from 'node:timers/promises'
import { clickOn, editorView, focusEditor, press, readCode, replaceCode, typeText, useApp } from './harness.mjs'

// Code that never yields and has no loop for the guard to stop: 2^60 calls.
const spin = 'const spin = (n) => (n === 0 ? 0 : spin(n - 1) + spin(n - 1)); spin(60)'
const output = `document.querySelector('[data-testid=output]')?.textContent ?? ''`
/** Clicks the middle of one of the banner's buttons with the real pointer. */
async function pressOnBanner(app, button) {
  const { x, y, width, height } = app.bannerReport()[button]
  const spot = [String(Math.round(x + width / 2)), String(Math.round(y + height / 2))]
  await app.display.x('xdotool', ['mousemove', '--window', await app.windowId(), ...spot, 'click', '1'])
}

const bannerShown = (app) => app.bannerReport()?.shown === true

// Whether the X server holds the banner as drawn: its Wait button shows more than the
// one colour of what lies under it.
async function bannerDrawn(app) {
  const { x, y, width, height } = app.bannerReport().wait
  const { rows } = await app.windowImage()
  const colours = new Set()
  for (const row of rows.slice(Math.round(y), Math.round(y + height))) {
    for (let at = Math.round(x); at < Math.round(x + width); at++) colours.add(row.readUIntBE(at * 3, 3))
  }
  return colours.size > 1
}

/** Writes the window with its banner, once drawn, to build/screenshots/<name>. */
async function saveBannerPicture(app, name) {
  await app.waitFor('the banner drawn', () => bannerDrawn(app))
  await app.saveWindowPicture(name)
}

describe('a browser run that loops', () => {
  const running = useApp({
    session: { tabs: [{ id: 'loop', code: '' }], settings: { loopProtection: false } },
    seams: true,
  })

  it('is stopped by the loop guard whatever the setting, and the window goes on answering', async () => {
    const { app } = running
    await clickOn(app, '[role=switch]')
    await app.waitFor('the Web run', () => app.execute(`return !!document.querySelector('iframe')`))
    await focusEditor(app)
    await typeText(app, 'while (true) {}')
    await app.waitFor('the loop stopped', async () =>
      (await app.execute(`return ${output}`)).includes('Loop protection stopped it'),
    )
    assert.equal(bannerShown(app), false)
  })
})

describe('a browser run that never yields', () => {
  // Run by hand, so that the code, the cursor and the selection are all in place first.
  const notes = Array.from({ length: 80 }, (_, i) => `// note ${i + 1}`).join('\n')
  const running = useApp({
    session: {
      tabs: [
        { id: 'loop', code: '' },
        { id: 'notes', code: notes },
      ],
      settings: { loopProtection: false, autoRun: false },
    },
    seams: true,
  })

  it('shows the host’s banner, which Wait puts off, and Terminate brings the page back with all that was typed and each editor as it was', async () => {
    const { app, dataHome } = running
    // The other tab is left scrolled to its end with its last line but one selected.
    await clickOn(app, '[role=tab]', 1)
    await focusEditor(app)
    await press(app, 'ctrl+End', 'shift+Up')
    await app.waitFor(
      'the notes’ end selected',
      async () => (await app.execute(`return ${editorView}.position`)) === 'Ln 79, Col 11',
    )
    const notesShown = await app.execute(`return ${editorView}`)
    assert.ok(notesShown.firstLine > 1 && notesShown.selected, JSON.stringify(notesShown))

    await clickOn(app, '[role=tab]', 0)
    await clickOn(app, '[role=switch]')
    await focusEditor(app)
    const code = `${spin} // typed to the end`
    await typeText(app, code)
    await press(app, 'shift+Left', 'shift+Left', 'shift+Left')
    const shown = { position: `Ln 1, Col ${code.length - 2}`, selected: true, firstLine: 1 }
    await app.waitFor(
      'the end selected',
      async () => (await app.execute(`return ${editorView}.position`)) === shown.position,
    )
    await press(app, 'ctrl+Return')
    const ran = Date.now()

    // From here on the page answers nothing.
    await app.waitFor('the host’s banner', () => bannerShown(app), { timeout: 12000 })
    // The page comes a moment after the run starts, and the banner 4 to 5 s after that.
    const after = Date.now() - ran
    assert.ok(after < 9000, `shown ${after} ms after the run`)
    assert.deepEqual(app.bannerReport().texts, [
      'This tab is not responding.',
      'The code has kept its process busy for several seconds.',
      'Wait',
      'Terminate',
    ])
    await saveBannerPicture(app, 'host-not-responding.png')

    await pressOnBanner(app, 'wait')
    await app.waitFor('the banner to go', () => !bannerShown(app))
    const waited = Date.now()
    await app.waitFor('the banner back after the wait', () => bannerShown(app), { timeout: 14000 })
    assert.ok(Date.now() - waited > 8500, `back ${Date.now() - waited} ms after Wait`)

    await pressOnBanner(app, 'terminate')
    const text = await app.waitFor('the page back, telling what happened', async () => {
      const shown = await app.probe(output).catch(() => '')
      return shown.includes('A page stopped responding') && shown
    })
    assert.match(text, /A page stopped responding, so the Web View was terminated, and this code’s page with it\./)
    assert.equal(bannerShown(app), false)
    // The output shows before the editor has loaded and drawn its lines.
    await app.waitFor('the editor back', () => app.probe(`(() => { ${readCode} })() !== ''`))
    assert.equal(await app.probe(`(() => { ${readCode} })()`), code)
    assert.deepEqual(await app.probe(editorView), shown)
    assert.equal(await app.probe(`document.querySelectorAll('iframe').length`), 0)
    assert.equal(await app.probe(`document.querySelector('[role=switch]').getAttribute('aria-checked')`), 'true')
    await app.saveWindowPicture('host-after-terminate.png')
    await app.probe(`document.querySelectorAll('header [role=tab]')[1].click()`)
    await app.waitFor('the notes shown', async () => (await app.probe(editorView)).position === notesShown.position)
    assert.deepEqual(await app.probe(editorView), notesShown)

    // The engine's log says what happened.
    const log = readFileSync(join(dataHome, 'tessik', 'log', 'engine.log'), 'utf8')
    assert.match(
      log,
      /the web view stopped responding and was ended by Terminate;.*browser tabs that wait to be run by hand: “const spin/,
    )

    // The tab does not run again by itself, so nothing stops the page again: time for
    // the run and the banner, which must not come.
    await sleep(6500)
    assert.equal(bannerShown(app), false)
    assert.equal(await app.probe(`document.querySelectorAll('iframe').length`), 0)
  })
})

describe('a restored browser tab whose code never yields', () => {
  const running = useApp({
    session: {
      tabs: [{ id: 'trap', code: 'while (true) {}', runtime: 'browser' }],
      settings: { loopProtection: false, language: 'pt', theme: 'vantro-light' },
    },
    seams: true,
  })

  it('waits for Run, so the window answers and the editor draws at start', async () => {
    const { app } = running
    await app.waitFor('the editor drawn', () => app.execute(`return (() => { ${readCode} })() !== ''`), {
      timeout: 30000,
    })
    assert.equal(await app.execute(`return document.querySelectorAll('iframe').length`), 0)
    assert.equal((await app.execute(`return ${output}`)).trim(), '')
    await focusEditor(app)
    await press(app, 'ctrl+Return')
    await app.waitFor('the loop stopped', async () =>
      (await app.execute(`return ${output}`)).includes('A proteção contra laços o interrompeu'),
    )
    assert.equal(bannerShown(app), false)
  })

  it('offers the way out in the interface language and theme, and does not run it again after Terminate', async () => {
    const { app } = running
    await replaceCode(app, spin)
    await app.waitFor('the host’s banner', () => bannerShown(app), { timeout: 20000 })
    assert.deepEqual(app.bannerReport().texts, [
      'Esta aba não está respondendo.',
      'O código está mantendo o processo ocupado há vários segundos.',
      'Aguardar',
      'Encerrar',
    ])
    await saveBannerPicture(app, 'host-not-responding-pt-light.png')
    await pressOnBanner(app, 'terminate')
    await app.waitFor('the page back, telling what happened', async () =>
      (await app.probe(output).catch(() => '')).includes('Uma página parou de responder'),
    )
    // Time for the run and the banner, which must not come.
    await sleep(6500)
    assert.equal(bannerShown(app), false)
    assert.equal(await app.probe(`document.querySelectorAll('iframe').length`), 0)
  })
})

describe('a web view process that crashes', () => {
  const tabs = [
    { id: 'web', code: "document.body.textContent = 'up'", runtime: 'browser' },
    { id: 'node', code: '6 * 7' },
  ]
  const running = useApp({ session: { tabs }, seams: true })

  it('brings the page back in a new process instead of leaving the window blank', async () => {
    const { app } = running
    const program = await app.programPid()
    // A restored browser tab waits to be run.
    await clickOn(app, 'button[aria-label^=Run]')
    await app.waitFor('the page', () => app.execute(`return !!document.querySelector('iframe')`))
    const processes = await app.display.x('pgrep', ['-P', String(program), '-f', 'WebKitWebProcess'])
    for (const pid of processes.trim().split('\n')) process.kill(Number(pid), 'SIGKILL')
    const text = await app.waitFor('the page back, telling what happened', async () => {
      const shown = await app.probe(output).catch(() => '')
      return shown.includes('crashed') && shown
    })
    assert.match(text, /The Web View crashed, and this code’s page with it\. Run it again\./)
    assert.equal(await app.probe(`document.querySelectorAll('iframe').length`), 0)
    // The Node tab runs as usual once chosen.
    await app.probe(`document.querySelectorAll('header [role=tab]')[1].click()`)
    await app.waitFor('the Node result', async () => (await app.probe(output)).includes('42'))
  })
})

// Where the banner stands and how it reads: over the panes, where the page's own banner
// stands, in the page's font and language. The page's banner is drawn first with the
// page's own markup and measured; then a browser run that never yields stops the page,
// and the host's banner takes its place.
const spanish = [
  'Esta pestaña no responde.',
  'El código lleva varios segundos manteniendo ocupado su proceso.',
  'Esperar',
  'Terminar',
]

// The page's banner as the page draws it, in the panes; gives its place and takes it away.
const measurePageBanner = `
  const [title, text, wait, terminate] = arguments[0]
  const banner = document.createElement('div')
  banner.className = 'stuck-banner'
  banner.innerHTML = '<span><b></b> </span><button class="btn"></button><button class="btn danger"></button>'
  banner.querySelector('b').textContent = title
  banner.querySelector('span').append(text)
  banner.querySelector('.btn').textContent = wait
  banner.querySelector('.danger').textContent = terminate
  document.querySelector('[data-testid=panes]').append(banner)
  const { left, top, width, height } = banner.getBoundingClientRect()
  banner.remove()
  return { x: left, y: top, width, height }
`

describe('the host’s not-responding banner', () => {
  // With the console shown, the panes end above it rather than above the status bar.
  const running = useApp({
    session: { tabs: [{ id: 'loop', code: '' }], settings: { loopProtection: false, showConsole: true } },
    env: { LANGUAGE: 'es' },
    seams: true,
  })

  it('stands over the panes where the page’s own does, in the page’s font and language', async () => {
    const { app } = running
    await clickOn(app, '[role=switch]')
    await app.waitFor('the Web run', () => app.execute(`return !!document.querySelector('iframe')`))
    const page = await app.execute(measurePageBanner, spanish)
    await replaceCode(app, spin)
    const { texts, box } = await app.waitFor(
      'the host’s banner',
      () => app.bannerReport()?.shown && app.bannerReport(),
      {
        timeout: 20000,
      },
    )
    assert.deepEqual(texts, spanish)
    const near = (host, wanted, within, what) =>
      assert.ok(Math.abs(host - wanted) <= within, `${what}: the host's ${host}, the page's ${wanted}`)
    near(box.x + box.width, page.x + page.width, 1, 'right edge')
    near(box.y + box.height, page.y + page.height, 1, 'bottom edge')
    // Text set in another font, or the same at another optical size, runs some tenths longer.
    near(box.width, page.width, page.width * 0.02, 'width')
    near(box.height, page.height, 1, 'height')
  })
})

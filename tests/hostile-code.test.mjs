// Code that goes for the engine, typed into the editor of the real window:
// the engine keeps running, the tab shows what its code did, and the other
// tab's run, which goes on meanwhile, completes.
import { after, before, describe, it } from 'node:test'
import assert from 'node:assert/strict'
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs'
import { dirname, join, resolve } from 'node:path'
import { fileURLToPath } from 'node:url'
import { setTimeout as sleep } from 'node:timers/promises'
import { dataWithSession, launch, startDisplay } from './harness.mjs'
import { focusEditor, groupsWhen, press, readTabs, typeText } from './page-probe.mjs'

const screenshots = resolve(dirname(fileURLToPath(import.meta.url)), '..', 'build', 'screenshots')

// The process ids of the engines started so far, from the engine's own log.
function enginePids(dataHome) {
  const log = readFileSync(join(dataHome, 'tessik', 'log', 'engine.log'), 'utf8')
  return [...log.matchAll(/engine started: .*process (\d+)/g)].map((match) => Number(match[1]))
}

async function shoot(app, name) {
  mkdirSync(screenshots, { recursive: true })
  writeFileSync(join(screenshots, name), await app.screenshot())
}

/** Replaces the editor's whole text by typing `code`. */
async function retype(app, code) {
  await focusEditor(app)
  await press(app, 'ctrl+a', 'BackSpace')
  await typeText(app, code)
}

// The other tab counts for twelve seconds, long enough for the hostile
// edits, and then shows its count.
const COUNTER =
  'let n = 0\nawait new Promise((done) => { const t = setInterval(() => { if (++n === 120) { clearInterval(t); done() } }, 100) })\nn'

describe('code that goes for the engine', () => {
  const dataHome = dataWithSession({
    tabs: [
      { id: 'counter', code: COUNTER },
      { id: 'hostile', code: '1 + 1' },
    ],
  })
  let display
  let app
  before(async () => {
    display = await startDisplay({ windowManager: true })
    app = await launch({ display, dataHome, env: { LANGUAGE: 'en' } })
  })
  after(async () => {
    await app?.close()
    await display?.stop()
  })

  it('ends no more than its own run, while another tab runs on', async () => {
    // The first tab's run starts with the window; the second's once it is chosen.
    await app.waitFor('the tab strip', async () => (await app.execute(readTabs)).length === 2)
    await focusEditor(app)
    await press(app, 'ctrl+Tab')
    await groupsWhen(app, "the second tab's result", (groups) => groups.some((g) => g.text === '2'))
    await app.execute(`
      window.__footer = []
      const footer = document.querySelector('footer')
      new MutationObserver(() => window.__footer.push(footer.textContent))
        .observe(footer, { subtree: true, childList: true, characterData: true })`)
    const [engine] = enginePids(dataHome)

    await retype(app, 'process.kill(process.ppid)')
    await sleep(1500)
    await shoot(app, 'hostile-kill.png')
    await retype(app, "require('node:fs').writeSync(3, 'x\\n')")
    await groupsWhen(app, 'the failed write', (groups) => groups.some((g) => /EINVAL|EBADF|EPIPE/.test(g.text)))
    await shoot(app, 'hostile-write.png')
    await retype(app, '6 * 7')
    await groupsWhen(app, 'a result after both', (groups) => groups.some((g) => g.text === '42'))

    const tabs = await app.execute(readTabs)
    assert.deepEqual(
      tabs.map((tab) => [tab.active, tab.running]),
      [
        [false, true],
        [true, false],
      ],
      'the first tab still runs',
    )
    await press(app, 'ctrl+shift+Tab')
    await groupsWhen(app, "the first tab's count", (groups) => groups.some((g) => g.line === 3 && g.text === '120'))
    await sleep(500)
    await shoot(app, 'hostile-code.png')
    assert.deepEqual(enginePids(dataHome), [engine], 'one engine, never lost')
    assert.ok(!(await app.execute('return window.__footer')).some((text) => /disconnected/i.test(text)))
  })
})

// Code that goes for the engine, typed into the editor of the real window:
// the engine keeps running, the tab shows what its code did, and another
// tab's run that goes on meanwhile completes.
import { after, before, describe, it } from 'node:test'
import assert from 'node:assert/strict'
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs'
import { dirname, join, resolve } from 'node:path'
import { fileURLToPath } from 'node:url'
import { setTimeout as sleep } from 'node:timers/promises'
import { dataWithSession, launch, startDisplay } from './harness.mjs'
import { focusEditor, groupsWhen, press, readGroups, typeText } from './page-probe.mjs'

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

// A run of a tab that the window does not show, sent through the page's host
// object: it counts for about four seconds, and its events are kept.
const startOtherRun = `
  window.__other = []
  const code = 'let n = 0\\nawait new Promise((done) => { const t = setInterval(() => { if (++n === 40) { clearInterval(t); done() } }, 100) })\\nn'
  const opts = { expressionResults: true, showUndefined: false, loopProtection: true, magicComments: true, typescript: true, jsx: true }
  window.tessikHost.listen('kernel', (line) => {
    const message = JSON.parse(line)
    if (message.tab === 'other') window.__other.push(message)
  }).then(() => window.tessikHost.invoke('kernel_send', {
    line: JSON.stringify({ op: 'run', tab: 'other', runId: 1, code, opts, runtime: 'node', lang: 'en', env: {} }),
  }))
`

describe('code that goes for the engine', () => {
  const dataHome = dataWithSession({ tabs: [{ id: 'hostile', code: '1 + 1' }] })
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
    await groupsWhen(app, 'the first result', (groups) => groups.some((g) => g.text === '2'))
    await app.execute(`
      window.__modes = []
      const footer = document.querySelector('footer')
      new MutationObserver(() => window.__modes.push(footer.textContent))
        .observe(footer, { subtree: true, childList: true, characterData: true })`)
    await app.execute(startOtherRun)
    const [engine] = enginePids(dataHome)

    await retype(app, 'process.kill(process.ppid)')
    await sleep(1500)
    await shoot(app, 'hostile-kill.png')
    await retype(app, "require('node:fs').writeSync(3, 'x\\n')")
    await groupsWhen(app, 'the failed write', (groups) => groups.some((g) => /EINVAL|EBADF|EPIPE/.test(g.text)))
    await shoot(app, 'hostile-write.png')
    await retype(app, '6 * 7')
    await groupsWhen(app, 'a result after both', (groups) => groups.some((g) => g.text === '42'))

    const other = await app.waitFor('the other tab to finish', async () => {
      const events = await app.execute('return window.__other')
      return events.some((e) => e.ev === 'done') ? events : null
    })
    assert.deepEqual(
      other.filter((e) => e.ev === 'entry').map((e) => [e.line, e.values[0].v]),
      [[3, '40']],
    )
    assert.deepEqual(enginePids(dataHome), [engine], 'one engine, never lost')
    assert.ok(!(await app.execute('return window.__modes')).some((text) => /disconnected/.test(text)))
    await shoot(app, 'hostile-code.png')
    assert.ok((await app.execute(readGroups)).some((g) => g.text === '42'))
  })
})

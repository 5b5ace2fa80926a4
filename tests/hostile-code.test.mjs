// Code that goes for the engine, typed into the editor of the real window:
// the engine keeps running, the tab shows what its code did, and the other
// tab's run, which goes on meanwhile, completes.
import { describe, it } from 'node:test'
import assert from 'node:assert/strict'
import { enginePids, focusEditor, groupsWhen, press, readCode, readTabs, retype, useApp } from './harness.mjs'

// The other tab counts for twelve seconds, long enough for the hostile
// edits, and then shows its count.
const COUNTER =
  'let n = 0\nawait new Promise((done) => { const t = setInterval(() => { if (++n === 120) { clearInterval(t); done() } }, 100) })\nn'

describe('code that goes for the engine', () => {
  const running = useApp({
    session: {
      tabs: [
        { id: 'counter', code: COUNTER },
        { id: 'hostile', code: '1 + 1' },
      ],
    },
  })

  it('ends no more than its own run, while another tab runs on', async () => {
    const { app, dataHome } = running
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

    // In a namespace of its own the run's parent takes the signal and ends the
    // run, after the statement has returned: the run waits for it, so that it
    // ends by the signal and not by finishing first. Where the kernel refuses
    // namespaces the parent is the run launcher, which refuses the signal.
    const kill = 'process.kill(process.ppid); await new Promise((done) => setTimeout(done, 10000))'
    await retype(app, kill)
    await app.waitFor('the typed code', async () => (await app.execute(readCode)) === kill)
    await groupsWhen(app, 'the run to be ended', (groups) =>
      groups.some((g) => g.err && /terminated|kill EPERM/i.test(g.text)),
    )
    await app.saveScreenshot('hostile-kill.png')
    await retype(app, "require('node:fs').writeSync(3, 'x\\n')")
    await groupsWhen(app, 'the failed write', (groups) => groups.some((g) => /EINVAL|EBADF|EPIPE/.test(g.text)))
    await app.saveScreenshot('hostile-write.png')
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
    await app.saveScreenshot('hostile-code.png')
    assert.deepEqual(enginePids(dataHome), [engine], 'one engine, never lost')
    assert.ok(!(await app.execute('return window.__footer')).some((text) => /disconnected/i.test(text)))
  })
})

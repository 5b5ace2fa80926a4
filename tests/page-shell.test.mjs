// The page's shell in the real window: it runs inside the desktop host, its
// requests reach the real engine, and its own uncaught failures end up in the
// engine's log.
import { after, before, describe, it } from 'node:test'
import assert from 'node:assert/strict'
import { launch, startDisplay } from './harness.mjs'

describe('the page shell', () => {
  let display
  let app
  before(async () => {
    display = await startDisplay()
    app = await launch({ display })
    await app.waitFor('the shell to start', () => app.execute('return Boolean(window.tessikShell)'))
  })
  after(async () => {
    await app?.close()
    await display?.stop()
  })

  it('knows it runs in the desktop host and gets an answer from the engine', async () => {
    assert.equal(await app.execute('return window.tessikShell.inDesktopHost'), true)
    const about = await app.evaluate('window.tessikShell.callKernel("about")')
    assert.equal(about.rejected, undefined)
    assert.match(about.value.node, /^v?\d+\.\d+/)
    assert.equal(typeof about.value.data, 'string')
  })

  it('fails a request the engine does not know with the engine’s text', async () => {
    const answer = await app.evaluate('window.tessikShell.callKernel("noSuchMethod")')
    assert.match(answer.rejected, /noSuchMethod/)
  })

  it('reports an uncaught page error to the engine’s log', async () => {
    const marker = `shell-check-${process.pid}-${Date.now()}`
    await app.execute('setTimeout(() => { throw new TypeError(arguments[0]) })', marker)
    const logged = await app.waitFor('the report in the log', async () => {
      const log = await app.evaluate('window.tessikShell.callKernel("readLog")')
      return log.value?.text?.includes(`TypeError: ${marker}`) ? log.value.text : null
    })
    assert.match(logged, new RegExp(`page failure: TypeError: ${marker}\\n`))
  })
})

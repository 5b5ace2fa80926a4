// Where the host's own not-responding banner stands and how it reads: over the panes,
// where the page's own banner stands, in the page's font and language. The page's
// banner is drawn first with the page's own markup and measured; then a browser run
// that never yields stops the page, and the host's banner takes its place.
import { after, before, describe, it } from 'node:test'
import assert from 'node:assert/strict'
import { dataWithSession, launch, startDisplay } from './harness.mjs'
import { clickOn, replaceCode } from './page-probe.mjs'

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
  document.querySelector('.panes').append(banner)
  const { left, top, width, height } = banner.getBoundingClientRect()
  banner.remove()
  return { x: left, y: top, width, height }
`

// WebDriver's session ends with the page's process, and the driver then leaves the
// program running: end it, unless the session's end did.
function endProgram(pid) {
  try {
    if (pid) process.kill(pid)
  } catch (error) {
    if (error.code !== 'ESRCH') throw error
  }
}

describe('the host’s not-responding banner', () => {
  let display
  let app
  let program

  before(async () => {
    display = await startDisplay({ windowManager: true })
    // With the console shown, the panes end above it rather than above the status bar.
    const dataHome = dataWithSession({
      tabs: [{ id: 'loop', code: '' }],
      settings: { loopProtection: false, showConsole: true },
    })
    app = await launch({ display, dataHome, env: { LANGUAGE: 'es' }, seams: true })
    program = await app.programPid()
  })
  after(async () => {
    await app?.close()
    endProgram(program)
    await display?.stop()
  })

  it('stands over the panes where the page’s own does, in the page’s font and language', async () => {
    await clickOn(app, '[role=switch]')
    await app.waitFor('the Web run', () => app.execute(`return !!document.querySelector('.web iframe')`))
    const page = await app.execute(measurePageBanner, spanish)
    await replaceCode(app, 'while (true) {}')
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

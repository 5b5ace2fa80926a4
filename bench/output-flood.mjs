// How quickly a flood of output from one code line is drawn, in the real window
// with the real engine: from the first entry drawn to all 10,000 entries drawn
// (target: a second or two), for one-line texts and for small objects, and the
// longest gap between two frames meanwhile (how long the window stops responding).
import { readFileSync, writeFileSync } from 'node:fs'
import { join } from 'node:path'
import { setTimeout as sleep } from 'node:timers/promises'
import { launch, startDisplay, tempDir } from '../tests/harness.mjs'
import { focusEditor, press } from '../tests/page-probe.mjs'

const count = 10000
const floods = [
  ['one-line texts', `for (let i = 0; i < ${count}; i++) console.log('line ' + i)`],
  ['small objects', `for (let i = 0; i < ${count}; i++) console.log({ i })`],
]
const english = { LANGUAGE: 'en' }

// Counts drawn entries at every frame once the next run starts drawing.
const watchScript = `
  const target = arguments[0]
  window.__flood = { first: 0, last: 0, longestFrame: 0 }
  const output = document.querySelector('.output')
  let previous = 0
  const tick = (now) => {
    const flood = window.__flood
    if (previous) flood.longestFrame = Math.max(flood.longestFrame, now - previous)
    previous = now
    const drawn = output.querySelectorAll('.entry').length
    if (drawn > 0 && flood.first === 0) flood.first = now
    if (drawn >= target) flood.last = now
    else requestAnimationFrame(tick)
  }
  // The next run's output replaces this run's in one frame, with new entry elements.
  const old = output.querySelector('.entry')
  const start = () => (output.querySelector('.entry') !== old ? tick(performance.now()) : requestAnimationFrame(start))
  requestAnimationFrame(start)
`

async function restartWith(display, dataHome, code) {
  const sessionFile = join(dataHome, 'tessik', 'session.json')
  const saved = JSON.parse(readFileSync(sessionFile, 'utf8'))
  saved.tabs[0].code = code
  writeFileSync(sessionFile, JSON.stringify(saved))
  return launch({ display, dataHome, env: english })
}

async function measure(app, label) {
  await app.waitFor(
    'the restored output',
    () => app.execute(`return document.querySelector('.output .entry') !== null`),
    {
      timeout: 120000,
    },
  )
  // A fresh run of the same code, watched from its start: an added space runs it again.
  await app.execute(watchScript, count)
  await focusEditor(app)
  await press(app, 'ctrl+End', 'space')
  const flood = await app.waitFor(
    `${count} entries drawn`,
    async () => {
      const state = await app.execute('return window.__flood')
      return state.last > 0 ? state : null
    },
    { interval: 100, timeout: 300000 },
  )
  console.log(
    `${label}: first entry to ${count} drawn ${(flood.last - flood.first).toFixed(0)} ms, ` +
      `longest frame ${flood.longestFrame.toFixed(0)} ms (target: within a second or two)`,
  )
}

const display = await startDisplay({ windowManager: true })
const dataHome = tempDir('tessik-bench-')
try {
  // A first start writes the session that the measured starts change.
  let app = await launch({ display, dataHome, env: english })
  await app.waitFor('a first result', () => app.execute(`return document.querySelector('.output .group') !== null`), {
    timeout: 30000,
  })
  await sleep(1000)
  await app.close()
  for (const [label, code] of floods) {
    app = await restartWith(display, dataHome, code)
    await measure(app, label)
    await app.close()
  }
} finally {
  await display.stop()
}

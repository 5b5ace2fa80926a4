// Whether a flood of output from one code line keeps the window answering, in
// the real window with the real engine. For each flood it reports the longest
// frame and the longest script round trip from the run's start until the output
// has settled, and the time from the run's `done` reaching the page to the last
// change of the output pane (everything drawn). Targets: frames and round trips
// under 100 ms; everything drawn within 1 s of `done`.
import { readFileSync, writeFileSync } from 'node:fs'
import { join } from 'node:path'
import { setTimeout as sleep } from 'node:timers/promises'
import { focusEditor, launch, press, startDisplay, tempDir } from '../tests/harness.mjs'

const floods = [
  ['10,000 one-line texts', `for (let i = 0; i < 10000; i++) console.log('line ' + i)`],
  ['100,000 one-line texts', `for (let i = 0; i < 100000; i++) console.log('line ' + i)`],
  ['10,000 small objects', `for (let i = 0; i < 10000; i++) console.log({ i })`],
]
const english = { LANGUAGE: 'en' }
// The output has settled once it has not changed for this long after `done`.
const QUIET_MS = 700

// Watches the next run: frames, the arrival of its `done`, and every change of the pane.
const watchScript = `
  const flood = (window.__flood = { start: 0, done: 0, changed: 0, longestFrame: 0, longestAt: 0, previous: 0 })
  const output = document.querySelector('.output')
  new MutationObserver(() => { flood.changed = performance.now() }).observe(output, {
    childList: true, subtree: true, characterData: true, attributes: true,
  })
  window.tessikHost.listen('kernel', (line) => {
    if (flood.start && !flood.done && typeof line === 'string' && line.includes('"ev":"done"')) flood.done = performance.now()
  })
  const tick = (now) => {
    if (flood.previous && now - flood.previous > flood.longestFrame) {
      flood.longestFrame = now - flood.previous
      flood.longestAt = flood.previous - flood.start
    }
    flood.previous = now
    requestAnimationFrame(tick)
  }
  window.addEventListener('keydown', () => {
    if (flood.start) return
    flood.start = performance.now()
    requestAnimationFrame(tick)
  }, true)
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
  // The restored run's output settles first.
  await sleep(3000)
  await app.execute(watchScript)
  // A fresh run of the same code: an added space runs it again.
  await focusEditor(app)
  await press(app, 'ctrl+End', 'space')
  let longestTrip = 0
  let state
  for (;;) {
    const sent = performance.now()
    state = await app.execute('return { ...window.__flood, now: performance.now() }')
    longestTrip = Math.max(longestTrip, performance.now() - sent)
    if (state.done > 0 && state.now - Math.max(state.changed, state.done) > QUIET_MS) break
    await sleep(5)
  }
  const drawn = Math.max(state.changed - state.done, 0)
  console.log(
    `${label}: longest frame ${state.longestFrame.toFixed(0)} ms (from ${state.longestAt.toFixed(0)} ms after the key), longest script round trip ${longestTrip.toFixed(0)} ms, ` +
      `done to everything drawn ${drawn.toFixed(0)} ms (run start to done ${(state.done - state.start).toFixed(0)} ms)`,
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
  console.log('targets: frames and round trips under 100 ms; everything drawn within 1 s of done')
} finally {
  await display.stop()
}

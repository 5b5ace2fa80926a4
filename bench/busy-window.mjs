// Whether busy tabs can starve another in the whole window: with 20 tabs
// flooding their output, more than the page can take, the time from the key
// press (Ctrl+Tab) that shows a 21st tab of `1+1`, which runs it, to its result
// drawn, in the real window with the real engine; beside the same with 20 tabs
// that print nothing, measured in the same run. Each flooding tab starts when
// first shown; all of them flood when the 21st is shown.
import { focusEditor, press, readTabs, startDisplay } from '../tests/harness.mjs'
import { report } from './lib/report.mjs'
import { median, pause } from './lib/timing.mjs'
import { startWindow } from './lib/window.mjs'

const OTHER_TABS = 20
const ROUNDS = 3
// About 1 MB a second from each tab, until its run's 10,000 entries: 20 s of output.
const FLOOD = 'let i = 0\nsetInterval(() => { for (let k = 0; k < 5; k++) console.log(i++, "x".repeat(2000)) }, 10)'
const TARGET_MS = 500

// Counts the floods under way, and times the next key press to the first frame
// after a result reading 2 stands in the output.
const watchScript = `
  const watch = (window.__busy = { running: new Set(), key: 0, drawn: 0 })
  window.tessikHost.listen('kernel', (line) => {
    const tab = typeof line === 'string' && /"tab":"(other-\\d+)"/.exec(line)?.[1]
    if (!tab) return
    if (line.includes('"ev":"done"')) watch.running.delete(tab)
    else watch.running.add(tab)
  })
  window.__awaitResult = () => {
    window.addEventListener('keydown', () => { watch.key = performance.now() }, { capture: true, once: true })
    const observer = new MutationObserver(() => {
      const entries = document.querySelectorAll('.output .entry')
      if (![...entries].some((entry) => entry.textContent === '2')) return
      observer.disconnect()
      requestAnimationFrame(() => { watch.drawn = performance.now() })
    })
    observer.observe(document.body, { childList: true, subtree: true, characterData: true })
  }
`

/** Shows every other tab in turn, then the quiet one: the time to its result, and the floods then under way. */
async function quietTabAfter(display, code) {
  const others = Array.from({ length: OTHER_TABS }, (_, i) => ({ id: `other-${i}`, code }))
  const app = await startWindow(display, { tabs: [...others, { id: 'quiet', code: '1 + 1' }] })
  try {
    await focusEditor(app)
    await app.execute(watchScript)
    for (let i = 1; i < OTHER_TABS; i++) await press(app, 'ctrl+Tab')
    // Keys wait while the page is busy: the last tab before the quiet one shows first.
    await app.waitFor('the last busy tab', async () => (await app.execute(readTabs)).at(-2).active, { timeout: 60000 })
    const flooding = await app.execute('return window.__busy.running.size')
    await app.execute('window.__awaitResult()')
    await press(app, 'ctrl+Tab')
    const { key, drawn } = await app.waitFor(
      'the quiet tab’s result',
      async () => {
        const state = await app.execute('return { key: window.__busy.key, drawn: window.__busy.drawn }')
        return state.drawn > 0 ? state : null
      },
      { timeout: 60000 },
    )
    return { time: drawn - key, flooding }
  } finally {
    await app.close()
  }
}

const display = await startDisplay({ windowManager: true })
const idle = []
const busy = []
try {
  for (let round = 0; round < ROUNDS; round++) {
    idle.push((await quietTabAfter(display, '0')).time)
    await pause(300)
    const { time, flooding } = await quietTabAfter(display, FLOOD)
    if (flooding < OTHER_TABS / 2) throw new Error(`only ${flooding} tabs were flooding`)
    busy.push(time)
    await pause(300)
  }
} finally {
  await display.stop()
}
const anchor = median(idle)
const value = median(busy)
report({
  measure: '20 tabs flooding: a 21st tab’s 1+1 result in the window',
  anchor: 'the same beside 20 tabs that print nothing',
  anchorValue: anchor,
  value,
  unit: 'ms',
  target: `<= ${TARGET_MS} ms`,
  met: value <= TARGET_MS,
})

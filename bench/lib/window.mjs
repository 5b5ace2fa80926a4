// What the window benchmarks share: a window started on a saved session, a
// watch of its frames, and a run started by a real key press whose frames are
// timed until its output has settled.
import { setTimeout as sleep } from 'node:timers/promises'
import { dataWithSession, focusEditor, launch, press } from '../../tests/harness.mjs'
import { median } from './timing.mjs'

const english = { LANGUAGE: 'en' }
// The output has settled once the window has not changed for this long after `done`.
const QUIET_MS = 700

/** Starts the program on a session of `tabs` ({ id, code, runtime? }, the first active) with `settings`. */
export function startWindow(display, { tabs, settings = {} }) {
  const dataHome = dataWithSession({ tabs, settings })
  return launch({ display, dataHome, env: english })
}

// Calls `changed` at every change of what the window draws, but for the
// editor's own (its cursor blinks).
const outputChanges = `
  const outputChanges = (changed) => new MutationObserver((records) => {
    const element = (node) => (node.nodeType === Node.ELEMENT_NODE ? node : node.parentElement)
    if (records.some((record) => !element(record.target)?.closest('.monaco-editor'))) changed()
  }).observe(document.body, { childList: true, subtree: true, characterData: true, attributes: true })
`

// Installed once per window. `window.__arm(tab)` keeps, from the next key
// press on, the longest gap between two frames, when the `done` of the run of
// `tab` reaches the page (from the engine, or from a browser run's page), and
// the last change of the window's drawing.
// `window.__idle(ms, done)` answers the longest frame over `ms` of idle time.
const watchScript = `
  if (window.__arm) return
  ${outputChanges}
  let watch = { start: 0 }
  window.__watch = () => watch
  window.__arm = (tab) => {
    watch = { tab, start: 0, done: 0, changed: 0, longestFrame: 0, previous: 0 }
  }
  outputChanges(() => { watch.changed = performance.now() })
  window.tessikHost.listen('kernel', (line) => {
    if (!watch.start || watch.done || typeof line !== 'string' || !line.includes('"ev":"done"')) return
    if (line.includes('"tab":' + JSON.stringify(watch.tab))) watch.done = performance.now()
  })
  window.addEventListener('message', (event) => {
    if (!watch.start || watch.done || !event.data?.pimzel || event.data.ev !== 'done') return
    if (event.data.tab === watch.tab) watch.done = performance.now()
  })
  const tick = (now) => {
    if (watch.previous) watch.longestFrame = Math.max(watch.longestFrame, now - watch.previous)
    watch.previous = now
    requestAnimationFrame(tick)
  }
  requestAnimationFrame(tick)
  window.addEventListener('keydown', () => {
    if (watch.start !== 0 || watch.tab === undefined) return
    watch.start = performance.now()
    watch.previous = 0
    watch.longestFrame = 0
  }, true)
  window.__idle = (ms, done) => {
    let previous = 0
    let longest = 0
    const start = performance.now()
    const frame = (now) => {
      if (previous) longest = Math.max(longest, now - previous)
      previous = now
      if (now - start < ms) requestAnimationFrame(frame)
      else done(longest)
    }
    requestAnimationFrame(frame)
  }
`

/** Waits until the window has not changed for `QUIET_MS`, as after a restored run. */
export async function settled(app) {
  await app.execute(`
    ${outputChanges}
    window.__quiet = performance.now()
    outputChanges(() => { window.__quiet = performance.now() })
  `)
  await app.waitFor(
    'the window to settle',
    async () => (await app.execute('return performance.now() - window.__quiet')) > QUIET_MS,
    { timeout: 120000, interval: 100 },
  )
}

/** The longest frame of the window over one idle second, in ms. */
export async function idleFrame(app) {
  await app.execute(watchScript)
  return app.executeAsync('window.__idle(1000, arguments[0])')
}

/**
 * Runs the active tab (`tab` its id) again from a key press in the editor (a
 * space at the code's end) and times it: { frame: the longest frame from the
 * key press until everything is drawn, done: key press to the run's `done`,
 * drawn: `done` to the last change of the window }, in ms.
 */
export async function timedRun(app, tab) {
  await focusEditor(app)
  await app.execute(watchScript)
  await app.execute('window.__arm(arguments[0])', tab)
  await press(app, 'ctrl+End', 'space')
  const state = await app.waitFor(
    'the run to settle',
    async () => {
      const now = await app.execute('return { ...window.__watch(), now: performance.now() }')
      return now.done > 0 && now.now - Math.max(now.changed, now.done) > QUIET_MS ? now : null
    },
    { interval: 50, timeout: 120000 },
  )
  return {
    frame: state.longestFrame,
    done: state.done - state.start,
    drawn: Math.max(0, state.changed - state.done),
  }
}

/** The console panel's rows, and the output pane. */
export const consoleRows = 'aside [role=tabpanel]'
const outputPane = '[data-testid=output]'

/**
 * The longest frame while the element that `scroller` matches is scrolled from
 * its top down by 2,500 px a frame for 60 frames, as a quick drag of its scroll
 * bar over long output does, twice: the first drag meets output not drawn yet,
 * the second output drawn before. In ms; it (and the code with the output pane)
 * is back at its top after.
 */
export async function draggedFrame(app, scroller = outputPane) {
  const drag = () =>
    app.executeAsync(
      `
    const [scroller, done] = arguments
    const box = document.querySelector(scroller)
    box.scrollTop = 0
    let steps = -2
    let previous = 0
    let longest = 0
    const frame = (now) => {
      if (steps > 0) longest = Math.max(longest, now - previous)
      previous = now
      if (steps++ === 60) {
        box.scrollTop = 0
        return requestAnimationFrame(() => requestAnimationFrame(() => done(longest)))
      }
      // Moved between frames, as the pointer's motion is.
      if (steps > 0) setTimeout(() => (box.scrollTop += 2500))
      requestAnimationFrame(frame)
    }
    requestAnimationFrame(frame)
  `,
      scroller,
    )
  return Math.max(await drag(), await drag())
}

/** The median of each figure over `times` of `measure()`, with a pause between. */
export async function medians(times, measure) {
  const all = []
  for (let i = 0; i < times; i++) {
    all.push(await measure())
    await sleep(300)
  }
  return Object.fromEntries(Object.keys(all[0]).map((name) => [name, median(all.map((one) => one[name]))]))
}

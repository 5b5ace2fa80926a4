// How quickly results stand beside the code, in the real window with the real engine:
//  - from the last keystroke of an edit to its result drawn beside its line, median
//    over 20 edits, next to the 300 ms automatic-run delay (target: at most 80 ms more);
//  - from the program's start to the first result of the restored tab.
import { setTimeout as sleep } from 'node:timers/promises'
import { focusEditor, launch, press, startDisplay, tempDir, typeText } from '../tests/harness.mjs'

const debounceMs = 300
const english = { LANGUAGE: 'en' }
const edits = 20

// Records the last key press and the first frame drawn after a group with the
// awaited text appeared.
const watchScript = `
  window.__lastKey = 0
  window.addEventListener('keydown', () => { window.__lastKey = performance.now() }, true)
  window.__await = (text) => {
    window.__drawnAt = 0
    const output = document.querySelector('.output')
    const seen = () => [...output.querySelectorAll('.group')].some((g) => g.textContent === text)
    const observer = new MutationObserver(() => {
      if (!seen()) return
      observer.disconnect()
      requestAnimationFrame(() => { window.__drawnAt = performance.now() })
    })
    observer.observe(output, { childList: true, subtree: true, characterData: true })
  }
`

function median(values) {
  const sorted = [...values].sort((a, b) => a - b)
  const middle = sorted.length >> 1
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2
}

async function firstGroup(app) {
  return app.waitFor('a first result', () => app.execute(`return document.querySelector('.output .group') !== null`), {
    interval: 10,
    timeout: 30000,
  })
}

async function typingLatency(app) {
  await focusEditor(app)
  await press(app, 'ctrl+a', 'Delete')
  await typeText(app, 'const base = 1')
  await sleep(600)
  await app.execute(watchScript)
  const latencies = []
  for (let edit = 1; edit <= edits; edit++) {
    const expression = `base + ${edit * 7}`
    const shown = String(1 + edit * 7)
    await app.execute('window.__await(arguments[0])', shown)
    await press(app, 'End', 'Return')
    await typeText(app, expression)
    const times = await app.waitFor(`the result ${shown}`, async () => {
      const t = await app.execute('return { key: window.__lastKey, drawn: window.__drawnAt }')
      return t.drawn > 0 ? t : null
    })
    latencies.push(times.drawn - times.key)
  }
  return latencies
}

const display = await startDisplay({ windowManager: true })
const dataHome = tempDir('tessik-bench-')
try {
  let app = await launch({ display, dataHome, env: english })
  await firstGroup(app)
  const latencies = await typingLatency(app)
  const middle = median(latencies)
  console.log(
    `keystroke to result drawn: median ${middle.toFixed(1)} ms over ${edits} edits ` +
      `(automatic-run delay ${debounceMs} ms, ${(middle - debounceMs).toFixed(1)} ms beyond it; target at most 80 ms beyond)`,
  )

  // The session is saved 400 ms after the last change; then end this start.
  await sleep(1000)
  await app.close()

  const started = Date.now()
  app = await launch({ display, dataHome, env: english })
  await firstGroup(app)
  console.log(`program start to the first result of the restored tab: ${Date.now() - started} ms`)
  await app.close()
} finally {
  await display.stop()
}

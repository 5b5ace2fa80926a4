// How soon a result stands beside the code after a key press, in the real
// window with the real engine: the median over a few edits from the last key
// press of an expression typed on a new line to its result drawn beside it,
// for a 2-line program and for a 3,000-line TypeScript file edited in its
// middle. The automatic run waits 300 ms after the last key press, and the
// page has the engine make the code ready while it waits; the large file may
// cost more than the small one only by what the engine needs for it, which
// rows of their own show: the engine alone running each program as the same
// edits leave it, with its code made at the run (as a run by hand makes it)
// and made ready ahead (as the automatic run finds it).
import { setTimeout as sleep } from 'node:timers/promises'
import { focusEditor, press, startDisplay, tempDir, typeText } from '../tests/harness.mjs'
import { report } from './lib/report.mjs'
import { median } from './lib/timing.mjs'
import { startTimedEngine } from './lib/timed-engine.mjs'
import { settled, startWindow } from './lib/window.mjs'

const DEBOUNCE_MS = 300
const EDITS = 9

// 500 blocks of six lines, each with a type, a function, a declaration and an expression.
const block = (i) => [
  `interface Point${i} { x: number; y: number }`,
  `function scale${i}(p: Point${i}, k: number): Point${i} {`,
  '  return { x: p.x * k, y: p.y * k }',
  '}',
  `const p${i}: Point${i} = scale${i}({ x: ${i}, y: 1 }, 2)`,
  `p${i}.x + p${i}.y`,
]
const large = Array.from({ length: 500 }, (_, i) => block(i)).flat()
const MIDDLE = large.length / 2
large[MIDDLE - 1] = 'const mid = 1'
const small = ['const mid = 1', 'mid']

/** The line that the `edit`th edit types, and the code once edits up to it are typed below line `line`. */
const typedLine = (edit) => `mid + ${100000 + edit}`
function edited(code, line, edits) {
  const typed = Array.from({ length: edits }, (_, i) => typedLine(i + 1))
  return [...code.slice(0, line), ...typed, ...code.slice(line)].join('\n')
}

/**
 * The engine's median time for the runs of the code as each edit leaves it,
 * after one run of it as it is; with `ahead`, each edit's code is made ready
 * first, as the page has it made while the edits pause.
 */
async function engineTime(engine, code, line, ahead = false) {
  await engine.settledRun(code.join('\n'))
  const times = []
  for (let edit = 1; edit <= EDITS; edit++) {
    const source = edited(code, line, edit)
    if (ahead) engine.prepare(source)
    times.push(await engine.settledRun(source))
  }
  return median(times)
}

// Records the last key press, and the frame after a group with the awaited text appeared.
const watchScript = `
  if (window.__await) return
  window.__lastKey = 0
  window.addEventListener('keydown', () => { window.__lastKey = performance.now() }, true)
  window.__await = (text) => {
    window.__drawnAt = 0
    const output = document.querySelector('.output')
    const seen = () => [...output.querySelectorAll('.group')].some((group) => group.textContent === text)
    const observer = new MutationObserver(() => {
      if (!seen()) return
      observer.disconnect()
      requestAnimationFrame(() => { window.__drawnAt = performance.now() })
    })
    observer.observe(output, { childList: true, subtree: true, characterData: true })
  }
`

/** Key press to result drawn, in ms, for each edit typed below line `line` of `code`. */
async function latencies(display, code, line) {
  const app = await startWindow(display, { tabs: [{ id: 'typing', code: code.join('\n') }] })
  try {
    await settled(app)
    await focusEditor(app)
    // The editor's own Go to Line.
    await press(app, 'ctrl+g')
    await typeText(app, String(line))
    await press(app, 'Return')
    await app.execute(watchScript)
    const times = []
    for (let edit = 1; edit <= EDITS; edit++) {
      const shown = String(1 + 100000 + edit)
      await app.execute('window.__await(arguments[0])', shown)
      await press(app, 'End', 'Return')
      await typeText(app, typedLine(edit))
      const { key, drawn } = await app.waitFor(`the result ${shown}`, async () => {
        const at = await app.execute('return { key: window.__lastKey, drawn: window.__drawnAt }')
        return at.drawn > 0 ? at : null
      })
      times.push(drawn - key)
      // The session is saved a while after the last change; let that pass too.
      await sleep(600)
    }
    return median(times)
  } finally {
    await app.close()
  }
}

const engine = startTimedEngine(tempDir('tessik-bench-'))
const engineSmall = await engineTime(engine, small, 1)
const engineLarge = await engineTime(engine, large, MIDDLE)
const readySmall = await engineTime(engine, small, 1, true)
const readyLarge = await engineTime(engine, large, MIDDLE, true)
await engine.stop()

const display = await startDisplay({ windowManager: true })
try {
  const smallTime = await latencies(display, small, 1)
  const largeTime = await latencies(display, large, MIDDLE)
  report({
    measure: 'keystroke to result, 2-line program',
    anchor: 'the automatic-run delay',
    anchorValue: DEBOUNCE_MS,
    value: smallTime,
    unit: 'ms',
    target: '<= delay + 80 ms',
    met: smallTime <= DEBOUNCE_MS + 80,
  })
  report({
    measure: 'keystroke to result, 3,000-line TypeScript file edited in its middle',
    anchor: 'the same for a 2-line program',
    anchorValue: smallTime,
    value: largeTime,
    unit: 'ms',
    target: '<= anchor + 40 ms',
    met: largeTime <= smallTime + 40,
  })
  report({
    measure: 'engine alone: the 3,000-line file run to done',
    anchor: 'the 2-line program',
    anchorValue: engineSmall,
    value: engineLarge,
    unit: 'ms',
    target: 'what the page may add for the size: none',
    met: largeTime - smallTime <= engineLarge - engineSmall + 10,
  })
  report({
    measure: 'engine alone: the 3,000-line file run to done, its code made ready ahead',
    anchor: 'the 2-line program, made ready ahead',
    anchorValue: readySmall,
    value: readyLarge,
    unit: 'ms',
    target: 'none: shown beside the run that makes its code',
    met: true,
  })
} finally {
  await display.stop()
}

// How the console panel keeps up with much output, in the real window with the
// real engine and the output pane hidden, so only the console draws: a flood
// of 9,000 lines drawn at once, then one line every 100 ms on top of them,
// during which the window should stay smooth (the gap between frames is how
// long it stops responding).
import { mkdirSync, writeFileSync } from 'node:fs'
import { join } from 'node:path'
import { launch, startDisplay, tempDir } from '../tests/harness.mjs'

const flood = 9000
const ticks = 60
const code = [
  `for (let i = 0; i < ${flood}; i++) console.log('line ' + i)`,
  `let tick = 0`,
  `const timer = setInterval(() => { console.log('tick ' + tick++); if (tick === ${ticks}) clearInterval(timer) }, 100)`,
].join('\n')

// Notes the frame with every flood row, and the frames while the ticks arrive.
const watchScript = `
  const [flood, total] = arguments
  const watch = (window.__console = { start: performance.now(), flooded: 0, gaps: [] })
  let previous = 0
  const frame = (now) => {
    const rows = document.querySelectorAll('aside .row').length
    if (rows >= flood && !watch.flooded) watch.flooded = now
    else if (watch.flooded) watch.gaps.push(now - previous)
    previous = now
    if (rows < total) requestAnimationFrame(frame)
    else watch.done = true
  }
  requestAnimationFrame(frame)
`

const dataHome = tempDir('tessik-bench-')
mkdirSync(join(dataHome, 'tessik'), { recursive: true })
const tab = { id: 'bench', code, name: '', filePath: null, dirty: false, mtime: null, cwd: null, runtime: 'node' }
const settings = { showConsole: true, showOutput: false, autoRun: false }
const session = { version: 2, settings, tabs: [tab], active: tab.id, seen: '1.0.0' }
writeFileSync(join(dataHome, 'tessik', 'session.json'), JSON.stringify(session))

const display = await startDisplay({ windowManager: true })
try {
  const app = await launch({ display, dataHome, env: { LANGUAGE: 'en' } })
  await app.waitFor('the run controls', () => app.execute(`return document.querySelector('.head .ctl') !== null`), {
    timeout: 30000,
  })
  // Auto run is off, so the code runs first from the Run button, watched from its start.
  await app.execute(watchScript, flood, flood + ticks)
  await app.execute(`document.querySelector('.head .ctl').click()`)
  const watch = await app.waitFor(
    'every row drawn',
    async () => {
      const state = await app.execute('return window.__console')
      return state.done ? state : null
    },
    { interval: 100, timeout: 120000 },
  )
  const gaps = watch.gaps.sort((a, b) => a - b)
  console.log(
    `console: ${flood} lines drawn ${(watch.flooded - watch.start).toFixed(0)} ms after Run; ` +
      `then one line a 100 ms: median frame ${gaps[gaps.length >> 1].toFixed(0)} ms, ` +
      `longest ${gaps.at(-1).toFixed(0)} ms (target: about 16 ms frames)`,
  )
  await app.close()
} finally {
  await display.stop()
}

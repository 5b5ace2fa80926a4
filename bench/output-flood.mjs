// Whether a flood of output keeps the window smooth, in the real window with the
// real engine and the default layout: for 10,000 lines, 10,000 small objects and
// 1,000 strings as long as a string is shown, printed from one code line, the
// longest frame from the key press that starts the run until everything is drawn,
// beside the longest idle frame of the same window, `done` reaching the page to
// everything drawn, and the longest frame of quick drags down through the output.
// A run stops at 10,000 entries, so a longer flood shows no more than these.
import { startDisplay } from '../tests/harness.mjs'
import { report } from './lib/report.mjs'
import { draggedFrame, idleFrame, medians, settled, startWindow, timedRun } from './lib/window.mjs'

const TIMES = 3
const floods = [
  ['10,000 lines', `for (let i = 0; i < 10000; i++) console.log('line ' + i)`],
  ['10,000 { i, s } objects', `for (let i = 0; i < 10000; i++) console.log({ i, s: 'x' + i })`],
  ['1,000 strings of 10,000 characters', `for (let i = 0; i < 1000; i++) console.log('y'.repeat(10000))`],
]

const display = await startDisplay({ windowManager: true })
try {
  for (const [label, code] of floods) {
    const app = await startWindow(display, { tabs: [{ id: 'flood', code }] })
    try {
      await settled(app)
      const times = await medians(TIMES, async () => ({
        idle: await idleFrame(app),
        ...(await timedRun(app, 'flood')),
        dragged: await draggedFrame(app),
      }))
      report({
        measure: `${label}, default layout: longest frame`,
        anchor: 'idle frame of the same window',
        anchorValue: times.idle,
        value: times.frame,
        unit: 'ms',
        target: '<= 50 ms',
        met: times.frame <= 50,
      })
      report({
        measure: `${label}, default layout: done to all drawn`,
        anchor: 'idle frame of the same window',
        anchorValue: times.idle,
        value: times.drawn,
        unit: 'ms',
        target: '<= 1000 ms',
        met: times.drawn <= 1000,
      })
      report({
        measure: `${label}, default layout: dragged through twice, longest frame`,
        anchor: 'idle frame of the same window',
        anchorValue: times.idle,
        value: times.dragged,
        unit: 'ms',
        target: '<= 50 ms',
        met: times.dragged <= 50,
      })
    } finally {
      await app.close()
    }
  }
} finally {
  await display.stop()
}

// Whether a flood of output keeps the window smooth, in the real window with the
// real engine and the default layout: for 10,000 lines, 10,000 small objects and
// 1,000 strings as long as a string is shown, printed from one code line, the
// longest frame from the key press that starts the run until everything is drawn,
// beside the longest idle frame of the same window, `done` reaching the page to
// everything drawn, and the longest frame of quick drags down through the output.
// A run stops at 10,000 entries, so a longer flood shows no more than these.
// The lines and objects again in a browser run, its page shown: that page runs
// on the window's own thread, so its console calls cost the window's frames.
import { startDisplay } from '../tests/harness.mjs'
import { report } from './lib/report.mjs'
import { draggedFrame, idleFrame, medians, settled, startWindow, timedRun } from './lib/window.mjs'

const TIMES = 3
const lines = `for (let i = 0; i < 10000; i++) console.log('line ' + i)`
const objects = `for (let i = 0; i < 10000; i++) console.log({ i, s: 'x' + i })`
const node = { layout: 'default layout', runtime: 'node', settings: {}, dragged: true }
const browser = { layout: 'browser run, page shown', runtime: 'browser', settings: { showWebView: true } }
const floods = [
  { label: '10,000 lines', code: lines, ...node },
  { label: '10,000 { i, s } objects', code: objects, ...node },
  {
    label: '1,000 strings of 10,000 characters',
    code: `for (let i = 0; i < 1000; i++) console.log('y'.repeat(10000))`,
    ...node,
  },
  { label: '10,000 lines', code: lines, ...browser },
  { label: '10,000 { i, s } objects', code: objects, ...browser },
]

const display = await startDisplay({ windowManager: true })
try {
  for (const { label, code, layout, runtime, settings, dragged } of floods) {
    const app = await startWindow(display, { tabs: [{ id: 'flood', code, runtime }], settings })
    try {
      await settled(app)
      const times = await medians(TIMES, async () => ({
        idle: await idleFrame(app),
        ...(await timedRun(app, 'flood')),
        ...(dragged ? { dragged: await draggedFrame(app) } : {}),
      }))
      const row = (measure, value, limit) =>
        report({
          measure: `${label}, ${layout}: ${measure}`,
          anchor: 'idle frame of the same window',
          anchorValue: times.idle,
          value,
          unit: 'ms',
          target: `<= ${limit} ms`,
          met: value <= limit,
        })
      row('longest frame', times.frame, 50)
      row('done to all drawn', times.drawn, 1000)
      if (dragged) row('dragged through twice, longest frame', times.dragged, 50)
    } finally {
      await app.close()
    }
  }
} finally {
  await display.stop()
}

// A 10,000-line flood with the console panel open, in the real window with the
// real engine and the default layout (the output pane beside the code): the
// longest frame from the key press that starts the run until everything is
// drawn, and of quick drags through the console's rows after, beside the
// longest idle frame of the same window; the key press to the run's `done`
// reaching the page and `done` to everything drawn, beside the same run with
// the console hidden. A run stops at 10,000 entries, so a longer flood shows no
// more than this one.
import { startDisplay } from '../tests/harness.mjs'
import { report } from './lib/report.mjs'
import { consoleRows, draggedFrame, idleFrame, medians, settled, startWindow, timedRun } from './lib/window.mjs'

const TIMES = 3
const tab = { id: 'flood', code: `for (let i = 0; i < 10000; i++) console.log('line ' + i)` }

async function measure(display, showConsole) {
  const app = await startWindow(display, { tabs: [tab], settings: { showConsole } })
  try {
    await settled(app)
    return await medians(TIMES, async () => ({
      idle: await idleFrame(app),
      ...(await timedRun(app, tab.id)),
      ...(showConsole ? { dragged: await draggedFrame(app, consoleRows) } : {}),
    }))
  } finally {
    await app.close()
  }
}

const display = await startDisplay({ windowManager: true })
try {
  const hidden = await measure(display, false)
  const shown = await measure(display, true)
  report({
    measure: '10,000-line flood, console open: longest frame',
    anchor: 'idle frame of the same window',
    anchorValue: shown.idle,
    value: shown.frame,
    unit: 'ms',
    target: '<= 50 ms',
    met: shown.frame <= 50,
  })
  report({
    measure: '10,000-line flood, console open: its rows dragged through twice, longest frame',
    anchor: 'idle frame of the same window',
    anchorValue: shown.idle,
    value: shown.dragged,
    unit: 'ms',
    target: '<= 50 ms',
    met: shown.dragged <= 50,
  })
  report({
    measure: '10,000-line flood, console open: key to done',
    anchor: 'the same with the console hidden',
    anchorValue: hidden.done,
    value: shown.done,
    unit: 'ms',
    target: 'about the anchor',
    met: shown.done <= hidden.done * 1.25,
  })
  report({
    measure: '10,000-line flood, console open: done to all drawn',
    anchor: 'the same with the console hidden',
    anchorValue: hidden.drawn,
    value: shown.drawn,
    unit: 'ms',
    target: '<= 1000 ms',
    met: shown.drawn <= 1000,
  })
} finally {
  await display.stop()
}

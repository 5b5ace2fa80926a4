// The editor's error marks stay on the line of their error while the code is
// edited and the next run has not answered yet.
import { describe, it } from 'node:test'
import assert from 'node:assert/strict'
import { press, readCode, readErrorMarks, replaceCode, useApp } from './harness.mjs'

describe('error marks while editing', () => {
  const running = useApp()

  it('moves the mark with its line when a line break is typed at its start', async () => {
    const { app } = running
    const marks = () => app.execute(readErrorMarks)
    await app.waitFor('the welcome results', () =>
      app.execute(`return document.querySelectorAll('.output .group').length >= 4`),
    )
    // The error comes 3 s into the run, so the marks are seen before the next run answers.
    const code = "await new Promise((ok) => setTimeout(ok, 3000));\nthrow new Error('late');"
    await replaceCode(app, code)
    await app.waitFor('the error mark', async () => (await marks()).length > 0)
    assert.deepEqual(await marks(), [2])
    await app.waitFor('the run to end', () => app.execute(`return !!document.querySelector('.head .ctl.stop.off')`))

    await press(app, 'ctrl+End', 'Home', 'Return')
    const moved = code.replace('\n', '\n\n')
    await app.waitFor('the line break in the editor', async () => (await app.execute(readCode)) === moved)
    await app.waitFor('the next run', () => app.execute(`return !!document.querySelector('.head .ctl.stop.live')`))
    assert.deepEqual(await marks(), [3])
  })
})

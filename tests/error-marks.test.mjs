// The editor's error marks stay on the line of their error while the code is
// edited and the next run has not answered yet; without auto run, where no run
// follows, they stay beside their errors in the output.
import { describe, it } from 'node:test'
import assert from 'node:assert/strict'
import { focusEditor, press, readCode, readErrorMarks, readGroups, replaceCode, useApp } from './harness.mjs'

describe('error marks while editing', () => {
  const running = useApp()

  it('moves the mark with its line when a line break is typed at its start', async () => {
    const { app } = running
    const marks = () => app.execute(readErrorMarks)
    await app.waitFor('the welcome results', () =>
      app.execute(`return document.querySelectorAll('[data-testid=output-group]').length >= 4`),
    )
    // The error comes 3 s into the run, so the marks are seen before the next run answers.
    const code = "await new Promise((ok) => setTimeout(ok, 3000));\nthrow new Error('late');"
    await replaceCode(app, code)
    await app.waitFor('the error mark', async () => (await marks()).length > 0)
    assert.deepEqual(await marks(), [2])
    await app.waitFor('the run to end', () =>
      app.execute(`return document.querySelector('button[aria-label^=Stop]').getAttribute('aria-disabled') === 'true'`),
    )

    await press(app, 'ctrl+End', 'Home', 'Return')
    const moved = code.replace('\n', '\n\n')
    await app.waitFor('the line break in the editor', async () => (await app.execute(readCode)) === moved)
    // The Run button says so once the run has lasted a moment.
    await app.waitFor('the next run', () =>
      app.execute(`return !!document.querySelector('button[aria-label^=Running]')`),
    )
    assert.deepEqual(await marks(), [3])
  })
})

describe('error marks while editing without auto run', () => {
  const running = useApp({
    session: { tabs: [{ id: 'manual', code: 'const a = 1\nnope()\n' }], settings: { autoRun: false } },
  })

  it('keeps each mark beside its error in the output, where no run follows the edit', async () => {
    const { app } = running
    await focusEditor(app)
    await press(app, 'ctrl+Return')
    const errorLines = async () =>
      (await app.execute(readGroups)).filter((group) => group.err).map((group) => group.line)
    await app.waitFor('the error beside line 2', async () => (await errorLines()).join() === '2')
    assert.deepEqual(await app.execute(readErrorMarks), [2])

    await press(app, 'ctrl+Home', 'Return', 'Return')
    await app.waitFor('the line breaks in the editor', async () =>
      (await app.execute(readCode)).startsWith('\n\nconst a'),
    )
    // The marks are drawn with the text that moved them.
    assert.deepEqual(await errorLines(), [2])
    assert.deepEqual(await app.execute(readErrorMarks), [2])
  })
})

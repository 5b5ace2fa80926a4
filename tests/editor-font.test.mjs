// The editor's reading of its font's widths is kept between starts: a restart draws the
// code and the caret where the first start did, takes the kept widths without laying
// out its sample characters again, checks them a few seconds later, and moves nothing.
import { describe, it } from 'node:test'
import assert from 'node:assert/strict'
import { focusEditor, press, useApp } from './harness.mjs'

const caretAt = `
  const box = document.querySelector('[role=code] .cursors-layer .cursor')?.getBoundingClientRect()
  return box ? { left: box.left, top: box.top } : null`
// The editor measures its font by laying sample characters out in a box far above the page.
const countMeasuring = `
  window.__measured = 0
  new MutationObserver((records) => {
    for (const record of records)
      for (const node of record.addedNodes) if (node.style?.top === '-50000px') window.__measured++
  }).observe(document.body, { childList: true })`

describe('the editor’s font across a restart', () => {
  const running = useApp({
    session: { tabs: [{ id: 'font', code: 'const wide = "mmmmmmmmmm" + 1234567890\n' }], settings: { autoRun: false } },
  })

  async function caretAtLineEnd(app) {
    await focusEditor(app)
    await press(app, 'End')
    return app.waitFor('the caret at the end of the line', async () => {
      const caret = await app.execute(caretAt)
      return caret && caret.left > 200 ? caret : null
    })
  }

  it('draws the caret in the same place with the kept widths, and after measuring them again', async () => {
    const first = await caretAtLineEnd(running.app)
    const app = await running.restart()
    await app.execute(countMeasuring)
    assert.deepEqual(await caretAtLineEnd(app), first)
    await app.waitFor('the kept widths measured again', () => app.execute('return window.__measured > 0'), {
      timeout: 15000,
    })
    await press(app, 'Home', 'End')
    assert.deepEqual(await app.execute(caretAt), first)
  })
})

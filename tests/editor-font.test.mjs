// The editor's fonts: its own widgets speak in the interface font, and its reading of
// its code font's widths is kept between starts: a restart draws the code and the
// caret where the first start did, takes the kept widths without laying out its
// sample characters again, checks them a few seconds later, and moves nothing.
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

describe('the editor’s fonts', () => {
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
    // Kept once the editor has measured the font loaded; before that it may draw in another face.
    await running.app.waitFor('the widths kept', () =>
      running.app.execute(`return localStorage.getItem('tessik.editorFontMetrics') !== null`),
    )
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

  it('draws its own widgets, the find box among them, in the interface font', async () => {
    const { app } = running
    await focusEditor(app)
    await press(app, 'ctrl+f')
    const family = await app.waitFor('the find box', () =>
      app.execute(`
        const count = document.querySelector('[role=code] .find-widget .matchesCount')
        return count ? getComputedStyle(count).fontFamily : null`),
    )
    assert.match(family, /^"Bricolage Grotesque Variable"/)
    await press(app, 'Escape')
  })
})

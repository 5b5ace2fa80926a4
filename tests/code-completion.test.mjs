// The editor's TypeScript service runs in a worker of the page's own: its
// completions reach the editor in the real window.
import { describe, it } from 'node:test'
import assert from 'node:assert/strict'
import { focusEditor, press, replaceCode, typeText, useApp } from './harness.mjs'

describe('code completion', () => {
  const running = useApp()

  it('offers the members of a typed value, from the TypeScript service', async () => {
    const { app } = running
    await replaceCode(app, "const s: string = 'x'\n")
    await focusEditor(app)
    await press(app, 'ctrl+End')
    await typeText(app, 's.toUpp')
    await press(app, 'ctrl+space')
    const offered = await app.waitFor('the completions', async () => {
      const rows = await app.execute(
        `return [...document.querySelectorAll('.suggest-widget .monaco-list-row')].map((row) => row.getAttribute('aria-label'))`,
      )
      return rows.length > 0 && rows.some((row) => /^toUpperCase\b/.test(row)) ? rows : null
    })
    assert.ok(
      offered.some((row) => /^toLocaleUpperCase\b/.test(row)),
      offered.join(' | '),
    )
  })
})

// U+2028 and U+2029 that a user types are text like any other: a run whose
// code and environment hold them gives its result, and the session is saved.
// The real window, the real engine, a fresh data folder.
import { describe, it } from 'node:test'
import assert from 'node:assert/strict'
import { focusEditor, groupsWhen, press, savedSession, typeText, useApp, waitFor } from './harness.mjs'

const CODE = "'a\u2028b\u2029c'.length + process.env.SEPARATED.length"
const VALUE = 'x\u2028y\u2029'

describe('line separators in code and environment', () => {
  const running = useApp({ session: { tabs: [{ id: 'a', code: CODE }], env: [{ key: 'SEPARATED', value: VALUE }] } })

  it('runs the code and shows its result', async () => {
    const { app } = running
    await groupsWhen(app, 'the result', (groups) => groups.some((group) => group.text === '9'))
  })

  it('runs and saves what is typed next', async () => {
    const { app, dataHome } = running
    await focusEditor(app)
    await press(app, 'ctrl+End', 'Return')
    await typeText(app, '6 * 7')
    await groupsWhen(app, "the typed line's result", (groups) => groups.some((group) => group.text === '42'))
    const saved = await waitFor('the typed line in the saved session', () => {
      const session = savedSession(dataHome)
      return session.tabs[0].code.endsWith('6 * 7') ? session : null
    })
    // The editor keeps the separators: the session holds the code as typed.
    assert.equal(saved.tabs[0].code, `${CODE}\n6 * 7`)
    assert.deepEqual(saved.env, [{ key: 'SEPARATED', value: VALUE }])
  })
})

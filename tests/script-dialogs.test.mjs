// A browser page's alert, confirm and prompt in the real window. The page's process
// waits for the answer and draws nothing meanwhile, so the host shows the dialog over
// the view, gives the page the answer, and offers a way out to a page that opens them
// in a loop. WebDriver refuses to act while a dialog waits, so the test reads the
// host's dialog through the test build's seam and answers it with the real keyboard
// and pointer.
import { beforeEach, describe, it } from 'node:test'
import assert from 'node:assert/strict'
import { setTimeout as sleep } from 'node:timers/promises'
import { clickOn, groupsWhen, press, replaceCode, typeText, useApp } from './harness.mjs'

const stopLabel = 'Stop this page’s dialogs'

/** The host's dialog once it shows `message`. */
function dialogShowing(app, message) {
  return app.waitFor(`the dialog “${message}”`, () => {
    const report = app.seamReport('dialog.json')
    return report?.shown && report.message === message ? report : null
  })
}

/** Clicks the dialog's button labelled `label` with the real pointer. */
async function clickButton(app, report, label) {
  const button = report.buttons.find((b) => b.label === label)
  assert.ok(button, `no button ${label} in ${JSON.stringify(report.buttons)}`)
  const { x, y, width, height } = button.place
  const spot = [String(Math.round(x + width / 2)), String(Math.round(y + height / 2))]
  await app.display.x('xdotool', ['mousemove', '--window', await app.windowId(), ...spot, 'click', '1'])
}

/** Answers the dialog that shows `message` by `act`, and waits until it is gone. */
async function answer(app, message, act) {
  const report = await dialogShowing(app, message)
  await act(report)
  await app.waitFor(`the dialog “${message}” to go`, () => {
    const now = app.seamReport('dialog.json')
    return !now.shown || now.message !== message
  })
  return report
}

const labels = (report) => report.buttons.map((b) => b.label).sort()

describe('a browser page’s dialogs', () => {
  // A loop guard would count the time a dialog waits as a loop that never yields.
  const running = useApp({
    session: { tabs: [{ id: 'web', code: '' }], settings: { loopProtection: false } },
    seams: true,
  })
  beforeEach(async () => {
    const { app } = running
    await clickOn(app, '[role=switch]')
    await app.waitFor('the Web run', () => app.execute(`return !!document.querySelector('iframe')`))
  })

  it('shows each over the window and gives the page the answer the user chose', async () => {
    const { app } = running
    await replaceCode(
      app,
      "const answers = [confirm('One?'), confirm('Two?'), prompt('Three?', 'Ada'), prompt('Four?', 'Bob'), alert('Five')]\n" +
        'console.log(JSON.stringify(answers))',
    )
    const first = await dialogShowing(app, 'One?')
    assert.equal(first.title, 'The page says')
    assert.deepEqual(labels(first), ['Cancel', 'OK'])
    // The page waits for the user as long as it takes, longer than the host gives a
    // page that stopped answering: time for its banner, which must not show meanwhile.
    await sleep(5500)
    assert.notEqual(app.bannerReport()?.shown, true)
    await answer(app, 'One?', () => press(app, 'Return'))
    await answer(app, 'Two?', () => press(app, 'Escape'))
    const third = await answer(app, 'Three?', async () => {
      await typeText(app, 'Lovelace')
      await press(app, 'Return')
    })
    assert.equal(third.text, 'Ada')
    assert.deepEqual(labels(third), ['Cancel', 'OK', stopLabel])
    await answer(app, 'Four?', (report) => clickButton(app, report, 'Cancel'))
    const fifth = await answer(app, 'Five', (report) => clickButton(app, report, 'OK'))
    assert.deepEqual(labels(fifth), ['OK', stopLabel])
    await groupsWhen(app, 'the answers', (groups) =>
      groups.some((group) => group.text === '[true,false,"Lovelace",null,null]'),
    )
  })

  it('lets the user stop a page that opens them in a loop, until a page starts anew', async () => {
    const { app } = running
    await replaceCode(app, "let n = 0\nwhile (n < 500) confirm('Loop ' + ++n)\nconsole.log('after', n)")
    await answer(app, 'Loop 1', () => press(app, 'Return'))
    await answer(app, 'Loop 2', () => press(app, 'Return'))
    await answer(app, 'Loop 3', (report) => clickButton(app, report, stopLabel))
    // The rest were answered at once: the loop ran to its end with no dialog shown.
    await groupsWhen(app, 'the loop’s end', (groups) => groups.some((group) => group.text === 'after 500'))
    assert.equal(app.seamReport('dialog.json').shown, false)

    await replaceCode(app, "console.log(confirm('Again?'))")
    const again = await answer(app, 'Again?', () => press(app, 'Return'))
    assert.deepEqual(labels(again), ['Cancel', 'OK'])
    await groupsWhen(app, 'the answer', (groups) => groups.some((group) => group.text === 'true'))
  })

  it('leaves the app’s own page without them', async () => {
    const { app } = running
    const answers = await app.execute(`return [typeof alert('a'), prompt('b', 'c')]`)
    assert.deepEqual(answers, ['undefined', null])
    assert.notEqual(app.seamReport('dialog.json')?.shown, true)
  })
})

// The interface texts in their places, in every language, as a user meets them:
// every row of every main menu group whole, every preferences name whole (a long
// one wraps between its words), and the environment dialog's messages on one
// line. Keeps screenshots of those messages in build/screenshots (the gallery
// has the menu and the preferences).
import { describe, it } from 'node:test'
import assert from 'node:assert/strict'
import { chooseInMenu, clickOn, cutTexts, press, readMenu, typeText, withApp } from './harness.mjs'

// The lines of each element that `selector` finds, as the texts they hold.
const linesOf = `
  return [...document.querySelectorAll(arguments[0])].map((box) => {
    const lines = []
    let top
    const walker = document.createTreeWalker(box, NodeFilter.SHOW_TEXT)
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
      for (let at = 0; at < node.length; at++) {
        const range = document.createRange()
        range.setStart(node, at)
        range.setEnd(node, at + 1)
        const rect = [...range.getClientRects()].find((r) => r.width > 0)
        if (!rect) continue
        if (top === undefined || rect.top > top + rect.height / 2) lines.push('')
        top = rect.top
        lines[lines.length - 1] += node.data[at]
      }
    }
    return lines.map((line) => line.trim()).filter(Boolean)
  })`

// What Japanese and Chinese never set at the start of a line: small kana, the
// prolonged sound mark, iteration marks and closing punctuation.
const noLineStart =
  /^[ぁぃぅぇぉっゃゅょゎゕゖァィゥェォッャュョヮヵヶㇰ-ㇿー々ゝゞヽヾ、。，．：；？！）」』】〕〉》”’]/u

const shown = (selector) => `return Boolean(document.querySelector(${JSON.stringify(selector)}))`

describe('the interface texts fit their places', () => {
  for (const language of ['pt', 'en', 'es', 'ja', 'zh']) {
    it(`in ${language}`, () =>
      withApp(
        { windowManager: false, session: { tabs: [{ id: 'one', code: '1\n' }], settings: { language } } },
        async ({ app }) => {
          await app.waitFor('the editor', () => app.execute(shown('[role=code]')), { timeout: 30000 })
          const cut = []

          // The main menu, group by group with the arrow keys.
          const groupButtons = `return [...document.querySelectorAll('[role=menuitem][aria-haspopup=menu]')]`
          const expanded = `${groupButtons}.findIndex((button) => button.getAttribute('aria-expanded') === 'true')`
          await clickOn(app, 'nav button[aria-haspopup=menu]')
          await app.waitFor('the menu', async () => (await app.execute(expanded)) === 0)
          const groups = await app.execute(`${groupButtons}.length`)
          for (let group = 0; group < groups; group++) {
            if (group > 0) await press(app, 'Down')
            await app.waitFor(`menu group ${group}`, async () => (await app.execute(expanded)) === group)
            cut.push(...(await app.execute(cutTexts)))
          }
          await press(app, 'Escape')
          await app.waitFor('the menu to close', async () => (await app.execute(readMenu)) === null)

          // Every page of the preferences, from the activity bar.
          await clickOn(app, 'nav > button:last-child')
          await app.waitFor('the preferences', () => app.execute(shown('[data-testid=setting-name]')))
          const pages = await app.execute(`return document.querySelectorAll('[role=dialog] [role=tab]').length`)
          for (let page = 0; page < pages; page++) {
            await clickOn(app, '[role=dialog] [role=tab]', page)
            await app.waitFor(`preferences page ${page}`, () =>
              app.execute(
                `return document.querySelectorAll('[role=dialog] [role=tab]')[arguments[0]].matches('[aria-selected=true]')`,
                page,
              ),
            )
            cut.push(...(await app.execute(cutTexts)))
            // A long name wraps only between its words.
            for (const lines of await app.execute(linesOf, '[data-testid=setting-name]')) {
              assert.ok(lines.length <= lines.join(' ').split(/\s+/).length, lines.join(' / '))
            }
          }
          await press(app, 'Escape')
          await app.waitFor('the preferences to close', async () => !(await app.execute(shown('[role=dialog]'))))

          // The environment dialog from Tools, and each of its messages.
          await chooseInMenu(app, 3, 3)
          await app.waitFor('the environment dialog', () => app.execute(shown('[role=dialog] p code')))
          const [intro] = await app.execute(linesOf, '[role=dialog] p')
          assert.deepEqual(
            intro.filter((line) => noLineStart.test(line)),
            [],
            intro.join(' / '),
          )
          const messageLines = {}
          let lastMessage = ''
          const showsMessage = async (name) => {
            lastMessage = await app.waitFor(`the ${name} message`, async () => {
              const text = await app.execute(`return document.querySelector('[data-testid=env-message]').textContent`)
              return text !== '' && text !== lastMessage ? text : null
            })
            messageLines[name] = (await app.execute(linesOf, '[data-testid=env-message]'))[0].length
            await app.saveScreenshot(`texts-env-${name}-${language}.png`)
          }
          const newName = '[role=dialog] form input'
          await clickOn(app, newName)
          await typeText(app, '1A')
          await showsMessage('rule')
          await press(app, 'ctrl+a', 'BackSpace')
          for (let twice = 0; twice < 2; twice++) {
            await typeText(app, 'HOME')
            await press(app, 'Return')
            await app.waitFor(
              'the added row',
              async () => (await app.execute(`return document.querySelector(arguments[0]).value`, newName)) === '',
            )
          }
          await showsMessage('repeated')
          // The second variable's name.
          await clickOn(app, '[role=dialog] div > input:first-child', 1)
          await press(app, 'Home')
          await typeText(app, '2')
          await showsMessage('bad-name')
          assert.deepEqual(messageLines, { rule: 1, repeated: 1, 'bad-name': 1 })

          assert.deepEqual(cut, [])
        },
      ))
  }
})

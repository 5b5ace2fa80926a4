// The gallery: a picture of each screen in every interface language, kept in
// build/screenshots as gallery-<language>-<screen>.png for a person to look
// at, and on each screen no text cut or reaching out of its box. The window
// holds several tabs, one with an error, the console, an environment variable
// and a snippet; each panel dialog is shown in turn.
import { beforeEach, describe, it } from 'node:test'
import assert from 'node:assert/strict'
import { chooseInMenu, clickOn, cutTexts, menuWhen, press, useApp } from './harness.mjs'

const tabs = [
  {
    id: 'order',
    code: [
      "const order = { dish: 'cake', eggs: 3, sugar: '200 g' }",
      'order',
      "console.log('baking', order.dish)",
      "console.warn('the oven is cold')",
      "console.error('the cake fell')",
      'order.bake()',
      '',
    ].join('\n'),
  },
  { id: 'sum', code: 'const numbers = [1, 2, 3, 4]\nnumbers.reduce((a, b) => a + b, 0)\n' },
  { id: 'long', code: '// A tab whose title is long enough to be cut at the end of its box\nMath.PI\n' },
]

const languageTags = { en: 'en', pt: 'pt-BR', es: 'es', ja: 'ja', zh: 'zh-CN' }

// About's one button without an icon's label: the licences, in any language.
const licencesButton = '[role=dialog] button:not([aria-label])'

// Places in the main menu, counted without separators.
const menu = { tools: 3, help: 6 }
const panelRows = [
  ['packages', menu.tools, 0],
  ['snippets', menu.tools, 1],
  ['env', menu.tools, 3],
  ['news', menu.help, 0],
  ['updates', menu.help, 1],
  ['log', menu.help, 2],
  ['about', menu.help, 3],
]

describe('the gallery', () => {
  const running = useApp({
    session: {
      tabs,
      settings: { showConsole: true },
      env: [{ key: 'API_URL', value: 'http://localhost:3000' }],
      snippets: [
        {
          id: 'fetch-json',
          name: 'Fetch JSON',
          description: 'Ask a server and read its answer',
          code: "const answer = await fetch('https://example.com/data.json')\nawait answer.json()\n",
        },
      ],
    },
  })
  beforeEach(async () => {
    const { app } = running
    await app.waitFor(
      'the error run',
      () => app.execute(`return Boolean(document.querySelector('[data-testid=output-group][data-error]'))`),
      { timeout: 30000 },
    )
    await app.evaluate('document.fonts.ready.then(() => true)')
  })

  // The texts cut on the screens shot so far in this test, each as "screen: text (why)".
  let cut
  beforeEach(() => {
    cut = []
  })
  const shot = async (language, screen) => {
    await running.app.saveScreenshot(`gallery-${language}-${screen}.png`)
    for (const text of await running.app.execute(cutTexts)) cut.push(`${screen}: ${text}`)
  }
  const dialogShown = (shown) =>
    running.app.waitFor(shown ? 'a dialog' : 'no dialog', async () => {
      const open = await running.app.execute(`return Boolean(document.querySelector('[role=dialog]'))`)
      return open === shown
    })
  const closeDialog = async () => {
    await press(running.app, 'Escape')
    await dialogShown(false)
  }
  // Shoots each of the buttons `selector` finds once a click on it has made it match
  // `chosen`; gives what `measure` answers on each screen.
  const shootEach = async (selector, chosen, language, screen, measure = async () => null) => {
    const { app } = running
    const count = await app.execute(`return document.querySelectorAll(arguments[0]).length`, selector)
    const measured = []
    for (let index = 0; index < count; index++) {
      await clickOn(app, selector, index)
      await app.waitFor(`${selector} ${index} chosen`, () =>
        app.execute(
          `return document.querySelectorAll(arguments[0])[arguments[1]].matches(arguments[2])`,
          selector,
          index,
          chosen,
        ),
      )
      await shot(language, `${screen}-${index + 1}`)
      measured.push(await measure())
    }
    return measured
  }
  // The preference pages' box, which stays in place from page to page.
  const preferencesBox = () =>
    running.app.execute(`const box = document.querySelector('[role=dialog]').getBoundingClientRect()
      return { top: box.top, height: box.height }`)
  const samePlace = (boxes, where) => {
    assert.equal(boxes.length, 6)
    for (const box of boxes) assert.deepEqual(box, boxes[0], `the preferences box moved ${where}`)
  }

  for (const language of ['en', 'pt', 'es', 'ja', 'zh']) {
    it(`shows every screen in ${language}`, async () => {
      const { app } = running
      // The language is chosen on the General page of the preferences.
      await clickOn(app, 'nav > button:last-of-type')
      await dialogShown(true)
      await app.execute(
        `const select = document.querySelector('[role=dialog] option[value=' + arguments[0] + ']').parentElement
         select.value = arguments[0]
         select.dispatchEvent(new Event('change', { bubbles: true }))`,
        language,
      )
      await app.waitFor(
        'the language',
        async () => (await app.execute('return document.documentElement.lang')) === languageTags[language],
      )
      samePlace(
        await shootEach('[role=dialog] [role=tab]', '[aria-selected=true]', language, 'preferences', preferencesBox),
        `in ${language}`,
      )
      await closeDialog()

      await shot(language, 'window')
      // Every tag is as wide as the widest of the language, so the messages line up.
      const starts = await app.execute(
        `return [...document.querySelectorAll('aside [data-id] b + div')].map((text) => text.getBoundingClientRect().left)`,
      )
      assert.equal(starts.length, 3)
      assert.equal(new Set(starts).size, 1, `the console's messages start at ${starts} in ${language}`)

      await clickOn(app, 'nav button[aria-haspopup=menu]')
      await menuWhen(app, 'the main menu', (menu) => menu !== null)
      await shootEach('[role=menuitem][aria-haspopup=menu]', '[aria-expanded=true]', language, 'menu')
      await press(app, 'Escape')

      for (const [panel, group, row] of panelRows) {
        await chooseInMenu(app, group, row)
        await dialogShown(true)
        if (panel === 'log') {
          await app.waitFor('the log', () =>
            app.execute(`return Boolean(document.querySelector('[role=dialog] code'))`),
          )
        }
        if (panel === 'packages') {
          await app.waitFor('the package list', () =>
            app.execute(`return Boolean(document.querySelector('[role=dialog] [aria-busy]'))`),
          )
        }
        if (panel === 'about') {
          await app.waitFor('the engine rows', () =>
            app.execute(`return document.querySelectorAll('[role=dialog] dt').length > 1`),
          )
          await shot(language, 'about')
          await clickOn(app, licencesButton)
          await app.waitFor('the licences', () =>
            app.execute(`return Boolean(document.querySelector('[role=dialog] pre'))`),
          )
          await shot(language, 'about-licenses')
        } else {
          await shot(language, panel)
        }
        await closeDialog()
      }
      assert.deepEqual(cut, [], `cut in ${language}`)
    })
  }

  it('shows the dialogs in a small window', async () => {
    const { app } = running
    await app.display.x('xdotool', ['windowsize', '--sync', await app.windowId(), '640', '440'])
    await app.waitFor('the small window', () => app.execute('return innerWidth === 640 && innerHeight === 440'))
    await shot('small', 'window')
    await clickOn(app, 'nav > button:last-of-type')
    await dialogShown(true)
    samePlace(
      await shootEach('[role=dialog] [role=tab]', '[aria-selected=true]', 'small', 'preferences', preferencesBox),
      'in a small window',
    )
    await closeDialog()
    for (const [panel, group, row] of panelRows.filter(([name]) => ['snippets', 'log', 'about'].includes(name))) {
      await chooseInMenu(app, group, row)
      await dialogShown(true)
      if (panel === 'about') {
        // The engine's rows come in above the button: click it once they stand.
        await app.waitFor('the engine rows', () =>
          app.execute(`return document.querySelectorAll('[role=dialog] dt').length > 1`),
        )
        await clickOn(app, licencesButton)
        await app.waitFor('the licences', () =>
          app.execute(`return Boolean(document.querySelector('[role=dialog] pre'))`),
        )
      }
      await shot('small', panel)
      await closeDialog()
    }
    assert.deepEqual(cut, [], 'cut in a small window')
  })
})

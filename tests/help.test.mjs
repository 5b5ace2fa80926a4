// The Help menu's panels in the real window with the real engine: the news
// after an upgrade, each Help row, the log after a run and after Clear, the
// licence texts; and the look of the frame as computed styles, with and
// without the system asking for reduced motion.
import { describe, it } from 'node:test'
import assert from 'node:assert/strict'
import { mkdirSync, writeFileSync } from 'node:fs'
import { join } from 'node:path'
import {
  chooseInMenu,
  clickOn,
  focusEditor,
  menuWhen,
  press,
  replaceCode,
  tempDir,
  tokenColour,
  useApp,
  withApp,
} from './harness.mjs'

const dialogTitle = `return document.querySelector('[role=dialog]')?.getAttribute('aria-label') ?? null`

function dialogWhen(app, title) {
  return app.waitFor(`the ${title ?? 'closed'} dialog`, async () => (await app.execute(dialogTitle)) === title)
}

describe('the Help panels', () => {
  const tabs = [{ id: 'one', code: "'hello'\n" }]

  it('opens the news by itself after an upgrade, once', async () => {
    // A session saved by the version before this one.
    await withApp({ session: { tabs, seen: '0.1.0' } }, async ({ app }) => {
      await dialogWhen(app, 'What’s new')
      const news = await app.execute(
        `return [...document.querySelectorAll('[role=dialog] time')].map((t) => t.textContent)`,
      )
      assert.deepEqual(news, ['November 27, 2026', 'November 24, 2026'])
      await press(app, 'Escape')
      await dialogWhen(app, null)
    })
  })

  describe('of this version', () => {
    const running = useApp({ session: { tabs } })

    it('opens each dialog from its Help row', async () => {
      const { app } = running
      for (const [row, title] of [
        ['What’s new…', 'What’s new'],
        ['Updates…', 'Updates'],
        ['Log…', 'Log'],
        ['About Tessik…', 'About Tessik'],
      ]) {
        await chooseInMenu(app, 'Help', row)
        await dialogWhen(app, title)
        await press(app, 'Escape')
        await dialogWhen(app, null)
      }
    })

    it('shows the engine’s log after a run, and an empty log after Clear', async () => {
      const { app } = running
      await focusEditor(app)
      await replaceCode(app, '40 + 2')
      await app.waitFor('the run', () =>
        app.execute(
          `return [...document.querySelectorAll('[data-testid=output-group]')].some((g) => g.textContent === '42')`,
        ),
      )
      await chooseInMenu(app, 'Help', 'Log…')
      const text = await app.waitFor('the log text', () =>
        app.execute(`return document.querySelector('[role=dialog] pre')?.textContent`),
      )
      assert.match(text, /engine started: Node\.js/)
      assert.doesNotMatch(text, /40 \+ 2/)
      const path = await app.execute(`return document.querySelector('[role=dialog] code').textContent`)
      assert.match(path, /tessik\/log\/engine\.log$/)
      await clickOn(app, '[role=dialog] button', 'Clear')
      await app.waitFor('the empty log', () =>
        app.execute(
          `const box = document.querySelector('[role=dialog]')
         return box.textContent.includes('The log is empty.') && !box.querySelector('pre')`,
        ),
      )
      await press(app, 'Escape')
      await dialogWhen(app, null)
    })

    it('lists the licence texts in About, widened', async () => {
      const { app } = running
      await chooseInMenu(app, 'Help', 'About Tessik…')
      await dialogWhen(app, 'About Tessik')
      const rows = await app.waitFor('the engine rows', async () => {
        const shown = await app.execute(
          `return [...document.querySelectorAll('[role=dialog] dt')].map((d) => d.textContent)`,
        )
        return shown.length === 5 ? shown : null
      })
      assert.deepEqual(rows, ['Version', 'Node.js', 'npm', 'System', 'Data'])
      // The icon is the page's own file of the embedded table.
      const icon = await app.waitFor('the icon drawn', () =>
        app.execute(
          `const icon = document.querySelector('[role=dialog] img')
           return icon.complete && icon.naturalWidth > 0 && new URL(icon.src).pathname`,
        ),
      )
      assert.match(icon, /^\/assets\/app-icon-[\w-]+\.svg$/)
      await clickOn(app, '[role=dialog] button', 'Third-party licenses')
      const licences = await app.waitFor('the licence texts', () =>
        app.execute(
          `const pre = document.querySelector('[role=dialog] pre')
         return pre && { chunks: pre.children.length, text: pre.children[0].textContent, width: document.querySelector('[role=dialog]').getBoundingClientRect().width }`,
        ),
      )
      assert.ok(licences.chunks > 1)
      assert.match(licences.text, /\(MIT\)/)
      assert.equal(licences.width, 760)
      await press(app, 'Escape')
      await dialogWhen(app, null)
    })
  })
})

// Each element's box and colours as drawn, with the colours the style sheet's tokens resolve to.
const frameLook = `
  const token = ${tokenColour}
  const box = (selector) => {
    const element = typeof selector === 'string' ? document.querySelector(selector) : selector
    const style = getComputedStyle(element)
    const rect = element.getBoundingClientRect()
    return { width: rect.width, height: rect.height, color: style.color, background: style.backgroundColor, top: style.borderTopColor, bottom: style.borderBottomColor, right: style.borderRightColor }
  }
  return {
    tokens: { bar: token('--bar'), dim: token('--dim'), fg: token('--fg'), line: token('--line') },
    title: box('header'),
    status: box('footer'),
    activity: box('nav'),
    head: box(document.querySelector('[data-testid=language]').parentElement),
    run: box('button[aria-label^=Run]'),
    menuRow: document.querySelector('[role=menuitem]') && box('[role=menuitem]'),
  }`

describe('the look of the frame', () => {
  /** Runs `body` with a window whose tab runs for a while, so that its Run button spins; `env` for the program. */
  const withBusyWindow = (env, body) =>
    withApp(
      { session: { tabs: [{ id: 'one', code: 'await new Promise((done) => setTimeout(done, 60000))\n' }] }, env },
      async ({ app }) => {
        await app.waitFor(
          'the spinning Run icon',
          () => app.execute(`return Boolean(document.querySelector('button[aria-label^=Running] svg'))`),
          {
            timeout: 30000,
          },
        )
        await body(app)
      },
    )

  const motion = `
    const spin = getComputedStyle(document.querySelector('button[aria-label^=Running] svg'))
    const knob = getComputedStyle(document.querySelector('[role=switch] > span:last-child'), '::after')
    return { reduce: matchMedia('(prefers-reduced-motion: reduce)').matches, spin: spin.animationName, knob: knob.transitionDuration }`

  it('gives the frame its sizes and colours, and turns the Run icon', () =>
    withBusyWindow({}, async (app) => {
      await clickOn(app, 'nav button[aria-haspopup=menu]')
      await menuWhen(app, 'the menu', (menu) => menu !== null)
      const look = await app.execute(frameLook)
      const { tokens } = look
      assert.deepEqual([look.title.height, look.title.background, look.title.bottom], [45, tokens.bar, tokens.line])
      assert.deepEqual(
        [look.status.height, look.status.background, look.status.color, look.status.top],
        [29, tokens.bar, tokens.dim, tokens.line],
      )
      assert.deepEqual(
        [look.activity.width, look.activity.background, look.activity.right],
        [65, tokens.bar, tokens.line],
      )
      assert.deepEqual([look.head.height, look.run.width, look.run.height], [45, 32, 32])
      assert.equal(look.menuRow.height, 36)
      const turning = await app.execute(motion)
      assert.equal(turning.reduce, false)
      assert.notEqual(turning.spin, 'none')
      assert.equal(turning.knob, '0.12s')
      await press(app, 'Escape')
    }))

  it('keeps the Run icon still and the switch knob jumping when the system asks for reduced motion', async () => {
    // GTK's own setting is what the web view reads for prefers-reduced-motion.
    const config = tempDir('tessik-config-')
    mkdirSync(join(config, 'gtk-3.0'))
    writeFileSync(join(config, 'gtk-3.0', 'settings.ini'), '[Settings]\ngtk-enable-animations=0\n')
    await withBusyWindow({ XDG_CONFIG_HOME: config }, async (app) => {
      assert.deepEqual(await app.execute(motion), { reduce: true, spin: 'none', knob: '0s' })
    })
  })
})

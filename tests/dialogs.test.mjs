// The preferences, environment, packages and snippets dialogs in the real
// window with the real engine: the language and auto run changed in the
// preferences, a variable every run sees, a package installed from a registry
// on 127.0.0.1 and removed again, the output's Install button showing a failed
// install, and a snippet made from a selection opened in a new tab. Each dialog
// is photographed in English and in Portuguese.
import { after, before, beforeEach, describe, it } from 'node:test'
import assert from 'node:assert/strict'
import {
  chooseInMenu,
  clickOn,
  focusEditor,
  groupsWhen,
  press,
  readCode,
  replaceCode,
  typeText,
  useApp,
} from './harness.mjs'
import { startFixtureRegistry, startSilentServer } from '../runner/test/fixture-registry.mjs'

const fixturePackage = {
  manifest: { name: 'fixture', version: '1.1.0', description: 'A package for tests', main: 'index.js' },
  files: { 'index.js': 'exports.greet = (name) => `hello ${name}`\n' },
}

let registry
// A registry that answers its search address with "not found", and one that never answers.
let searchless
let silent
before(async () => {
  registry = await startFixtureRegistry([fixturePackage])
  searchless = await startFixtureRegistry([fixturePackage], { search: false })
  silent = await startSilentServer()
})
after(async () => {
  await registry?.close()
  await searchless?.close()
  await silent?.close()
})

// Before each test of a block, a window of its own display on a session made by
// `session`, whose runs reach the fixture registry, with the environment `env()` over
// that; once it shows the session.
function openWindow(session, env = () => ({})) {
  const running = useApp(() => ({ session, env: { ...registry.env, ...env() } }))
  beforeEach(() =>
    running.app.waitFor('the panes', () =>
      running.app.execute(`return !!document.querySelector('[data-testid=panes]')`),
    ),
  )
  return running
}

/** The title of the open panel dialog, or null. */
const panelTitle = (app) =>
  app.execute(`return document.querySelector('[role=dialog]')?.getAttribute('aria-label') ?? null`)

function panelIs(app, title) {
  return app.waitFor(`the panel ${title}`, async () => (await panelTitle(app)) === title)
}

const statusText = (app) => app.execute(`return document.querySelector('[data-testid=mode]').textContent.trim()`)

function textsOf(app, selector) {
  return app.execute(
    `return [...document.querySelectorAll(arguments[0])].map((node) => node.textContent.trim())`,
    selector,
  )
}

/** The output group beside `line`, once its text holds `wanted`. */
function lineShows(app, line, wanted) {
  return groupsWhen(app, `line ${line} to show ${wanted}`, (groups) =>
    groups.some((group) => group.line === line && group.text.includes(wanted)),
  )
}

describe('the preferences', () => {
  const program = openWindow({ tabs: [{ id: 'prefs', code: '1 + 1' }] })

  const openPreferences = async (app) => {
    await clickOn(app, 'nav button[aria-label="Preferences"]')
    await panelIs(app, 'Preferences')
  }
  const autoRunOff = async (app) => {
    await clickOn(app, '[role=dialog] input[type=checkbox]')
    await app.waitFor('Manual run', async () => (await statusText(app)) === 'Manual run')
  }
  const toPortuguese = async (app) => {
    await clickOn(app, '[role=dialog] select[aria-label=Language]')
    // The keys are for the list that the click opens, which shows a while later.
    await app.waitFor('the list of languages', async () => (await app.display.popups()).length === 1)
    await press(app, 'Down')
    await press(app, 'Return')
    await app.waitFor(
      'the pages in Portuguese',
      async () => (await textsOf(app, '[role=dialog] [role=tab]'))[0] === 'Geral',
    )
  }

  it('turn auto run off, and the status bar reads Manual run', async () => {
    const { app } = program
    assert.equal(await statusText(app), 'Live mode')
    await openPreferences(app)
    assert.deepEqual(await textsOf(app, '[role=dialog] [role=tab][aria-selected=true]'), ['General'])
    await autoRunOff(app)
  })

  it('switch the interface to Português, with the hint that the editor follows on the next start', async () => {
    const { app } = program
    await openPreferences(app)
    await toPortuguese(app)
    assert.equal(await panelTitle(app), 'Preferências')
    assert.match(
      await app.execute(`return document.querySelector('[role=dialog]').textContent`),
      /Os menus do editor mudam quando o app for reaberto\./,
    )
    assert.equal(await statusText(app), 'Modo ao vivo')
    assert.equal(await app.execute('return document.documentElement.lang'), 'pt-BR')
  })

  it('keep every change when Escape closes them', async () => {
    const { app } = program
    await openPreferences(app)
    await autoRunOff(app)
    await toPortuguese(app)
    await press(app, 'Escape')
    await app.waitFor('the panel to close', async () => (await panelTitle(app)) === null)
    assert.equal(await statusText(app), 'Execução manual')
    assert.deepEqual(
      await app.execute(`return [...document.querySelectorAll('nav button')].map((b) => b.getAttribute('aria-label'))`),
      ['Menu', 'Editor', 'Trechos', 'Pacotes', 'Preferências'],
    )
  })
})

describe('the environment variables', () => {
  const program = openWindow({ tabs: [{ id: 'env', code: "process.env.FOO ?? 'none'" }] })

  it('reach every run once saved', async () => {
    const { app } = program
    await lineShows(app, 1, "'none'")
    await chooseInMenu(app, 'Tools', 'Environment variables…')
    await panelIs(app, 'Environment variables')
    await clickOn(app, 'input[aria-label="New name"]')
    await typeText(app, 'FOO')
    await press(app, 'Tab')
    await typeText(app, 'bar')
    await press(app, 'Return')
    await app.waitFor('the new row', async () =>
      (
        await app.execute(`return [...document.querySelectorAll('input[aria-label=Name]')].map((i) => i.value)`)
      ).includes('FOO'),
    )
    await clickOn(app, '[role=dialog] button', 'Save')
    await app.waitFor('the panel to close', async () => (await panelTitle(app)) === null)
    await lineShows(app, 1, "'bar'")
  })

  it('refuse a name that breaks the rule', async () => {
    const { app } = program
    await chooseInMenu(app, 'Tools', 'Environment variables…')
    await panelIs(app, 'Environment variables')
    await clickOn(app, 'input[aria-label="New name"]')
    await typeText(app, '1X')
    const footer = await app.waitFor('the rule', () =>
      app.execute(`
        const message = document.querySelector('[data-testid=env-message]').textContent
        const save = [...document.querySelectorAll('[role=dialog] button')].find((b) => b.textContent === 'Save')
        return message && { message, saveDisabled: save.disabled }`),
    )
    assert.deepEqual(footer, {
      message: 'Use letters, digits and _, and do not start with a digit',
      saveDisabled: true,
    })
    await press(app, 'Escape')
    await app.waitFor('the panel to close', async () => (await panelTitle(app)) === null)
  })
})

describe('the packages', () => {
  const program = openWindow({ tabs: [{ id: 'packages', code: "import 'nothere'" }] })

  it('show why the output’s Install failed', async () => {
    const { app } = program
    await clickOn(app, '[data-testid=output] button', 'Install nothere')
    await panelIs(app, 'Packages')
    const error = await app.waitFor('the error line', () =>
      app.execute(`return document.querySelector('[role=dialog] [role=alert]')?.textContent ?? null`),
    )
    assert.match(error, /nothere/)
    // The box stands where it stood when the error line goes.
    const box = `const box = document.querySelector('[role=dialog]').getBoundingClientRect()
      return { top: box.top, height: box.height }`
    const withError = await app.execute(box)
    await typeText(app, 'x')
    await press(app, 'BackSpace')
    await app.waitFor('the error line to go', () =>
      app.execute(`return !document.querySelector('[role=dialog] [role=alert]')`),
    )
    assert.deepEqual(await app.execute(box), withError)
    await press(app, 'Escape')
    await app.waitFor('the panel to close', async () => (await panelTitle(app)) === null)
  })

  // Finds the fixture package in the registry and installs it from the packages dialog.
  const installFixture = async (app) => {
    await clickOn(app, 'nav button[aria-label="Packages"]')
    await panelIs(app, 'Packages')
    await typeText(app, 'fixture')
    await press(app, 'Return')
    await clickOn(app, '[role=dialog] button', 'Install fixture')
    await app.waitFor('the installed list', async () => {
      const rows = await textsOf(app, '[data-testid=package]')
      const titles = await textsOf(app, '[role=dialog] span')
      return titles.includes('Installed') && rows.some((row) => row.startsWith('fixture1.1.0'))
    })
    await press(app, 'Escape')
    await app.waitFor('the panel to close', async () => (await panelTitle(app)) === null)
  }
  const importsFixture = "import { greet } from 'fixture'\ngreet('you')"

  it('install a package found in the registry, which the code then imports', async () => {
    const { app } = program
    await replaceCode(app, importsFixture)
    await groupsWhen(app, 'the missing package', (groups) => groups.some((group) => group.err))
    await installFixture(app)
    await lineShows(app, 2, "'hello you'")
  })

  it('remove it after asking, and the import fails again', async () => {
    const { app } = program
    await replaceCode(app, importsFixture)
    await installFixture(app)
    await lineShows(app, 2, "'hello you'")
    await clickOn(app, 'nav button[aria-label="Packages"]')
    await panelIs(app, 'Packages')
    await clickOn(app, '[role=dialog] button', 'Remove fixture')
    const question = await app.waitFor('the question', () =>
      app.execute(`return document.querySelectorAll('[role=dialog]')[1]?.getAttribute('aria-label') ?? null`),
    )
    assert.equal(question, 'Remove package?')
    await clickOn(app, '[role=dialog][aria-label="Remove package?"] button', 'Remove')
    await app.waitFor('no packages', async () =>
      (await textsOf(app, '[role=dialog] p')).includes('No packages installed. Packages are available in every tab.'),
    )
    await press(app, 'Escape')
    await groupsWhen(app, 'the import to fail', (groups) =>
      groups.some((group) => group.err && /fixture/.test(group.text)),
    )
  })
})

describe('the packages from a registry that cannot do what is asked', () => {
  const errorLine = (app) =>
    app.execute(`return document.querySelector('[role=dialog] [role=alert]')?.textContent ?? null`)
  const queryText = (app) =>
    app.execute(
      `return document.activeElement?.matches('[role=dialog] form input') ? document.activeElement.value : null`,
    )
  // Opens the packages dialog and sends each query with the keys; gives the error line after each.
  async function ask(app, title, queries) {
    await clickOn(app, 'nav button', 3)
    await panelIs(app, title)
    await app.waitFor('the query field to take the keys', async () => (await queryText(app)) !== null)
    const errors = []
    for (const query of queries) {
      // Emptying the query takes the last error away.
      await press(app, 'ctrl+a', 'BackSpace')
      await app.waitFor('no error line', async () => (await errorLine(app)) === null)
      await typeText(app, query)
      await app.waitFor(`the query ${query}`, async () => (await queryText(app)) === query)
      await press(app, 'Return')
      errors.push(await app.waitFor('the error line', () => errorLine(app)))
    }
    return errors
  }

  describe('without a search', () => {
    const program = openWindow({ tabs: [{ id: 'searchless', code: '1' }] }, () => searchless.env)

    it('says that search is not available, and installs a named version', async () => {
      const { app } = program
      assert.deepEqual(await ask(app, 'Packages', ['fixture']), [
        'Search is not available from this registry. To install a package, type its name@version.',
      ])
      await app.saveScreenshot('dialog-packages-searchless-en.png')
      await press(app, 'ctrl+a', 'BackSpace')
      await typeText(app, 'fixture@1.1.0')
      await app.waitFor('the query typed', async () => (await queryText(app)) === 'fixture@1.1.0')
      await press(app, 'Return')
      await app.waitFor('the installed package', async () =>
        (await textsOf(app, '[data-testid=package]')).some((row) => row.startsWith('fixture1.1.0')),
      )
    })
  })

  describe('that cannot be reached', () => {
    const program = openWindow({ tabs: [{ id: 'offline', code: '1' }], settings: { language: 'es' } }, () => ({
      LANGUAGE: 'es',
      npm_config_registry: silent.url,
    }))

    it('says so for a search and for an install alike', async () => {
      const { app } = program
      const offline = 'Sin conexión con el registro de npm. Comprueba tu conexión.'
      assert.deepEqual(await ask(app, 'Paquetes', ['fixture', 'fixture@1.1.0']), [offline, offline])
      await app.saveScreenshot('dialog-packages-offline-es.png')
    })
  })
})

describe('the snippets', () => {
  const program = openWindow({
    tabs: [{ id: 'snippets', code: 'const a = 1\nconst twice = (n) => n * 2' }],
    snippets: [{ id: 'double', name: 'Double', description: '', code: 'const double = (n) => n + n' }],
  })

  it('make a snippet of the selection and open it in a new tab', async () => {
    const { app } = program
    await focusEditor(app)
    await press(app, 'ctrl+End', 'shift+Home')
    // The menu is opened by the pointer, whose clicks can overtake keys still on their way.
    await app.waitFor('the last line selected', () =>
      app.execute(`return document.querySelector('footer').textContent.includes('Ln 2, Col 1')`),
    )
    await chooseInMenu(app, 'Tools', 'Create snippet…')
    await panelIs(app, 'Snippets')
    const shown = await app.waitFor('the new snippet', () =>
      app.execute(`
        const name = document.querySelector('[role=dialog] input[aria-label=Name]')
        return name && document.activeElement === name && {
          selected: document.querySelector('[role=option][aria-selected=true] b').textContent,
          code: document.querySelector('[role=dialog] textarea').value,
        }`),
    )
    assert.deepEqual(shown, { selected: 'const twice = (n) => n * 2', code: 'const twice = (n) => n * 2' })
    await typeText(app, 'Twice')
    await app.waitFor('the new name in the list', async () => (await textsOf(app, '[role=option] b')).includes('Twice'))
    await clickOn(app, '[role=dialog] button', 'Open in a new tab')
    await app.waitFor('the panel to close', async () => (await panelTitle(app)) === null)
    await app.waitFor('the new tab', async () => (await app.execute(readCode)) === 'const twice = (n) => n * 2')
  })

  it('insert a snippet picked with the keys into the editor', async () => {
    const { app } = program
    await focusEditor(app)
    await press(app, 'ctrl+a', 'Delete')
    // The pointer's click can overtake keys still on their way.
    await app.waitFor('the editor to empty', async () => (await app.execute(readCode)) === '')
    await clickOn(app, 'nav button[aria-label="Snippets"]')
    await panelIs(app, 'Snippets')
    await app.waitFor('the filter field', () =>
      app.execute(`return document.activeElement?.matches('[role=dialog] input[aria-label="Filter snippets"]')`),
    )
    await typeText(app, 'DOUBLE')
    await press(app, 'Down', 'Return')
    await app.waitFor('the panel to close', async () => (await panelTitle(app)) === null)
    await app.waitFor('the inserted code', async () => (await app.execute(readCode)) === 'const double = (n) => n + n')
  })
})

for (const language of ['en', 'pt']) {
  describe(`the dialogs in ${language === 'en' ? 'English' : 'Portuguese'}`, () => {
    const program = openWindow({
      tabs: [{ id: 'gallery', code: "import { greet } from 'fixture'\ngreet(process.env.USER_NAME)" }],
      settings: { language },
      env: [
        { key: 'USER_NAME', value: 'Ada' },
        { key: 'API_URL', value: 'http://127.0.0.1:8080/api' },
      ],
      snippets: [
        {
          id: 's1',
          name: 'Fetch JSON',
          description: 'GET and parse',
          code: 'const data = await (await fetch(url)).json()',
        },
        {
          id: 's2',
          name: 'Sleep',
          description: 'A promise that waits',
          code: 'await new Promise((r) => setTimeout(r, ms))',
        },
        { id: 's3', name: '', description: '', code: 'console.table(rows)' },
      ],
    })
    const photo = (app, name) => app.saveScreenshot(`dialog-${name}-${language}.png`)
    const closePanel = async (app) => {
      await press(app, 'Escape')
      await app.waitFor('the panel to close', async () => (await panelTitle(app)) === null)
    }

    it('shows the preferences', async () => {
      const { app } = program
      await clickOn(app, 'nav > button:last-of-type')
      await app.waitFor('the pages', async () => (await textsOf(app, '[role=dialog] [role=tab]')).length === 6)
      await photo(app, 'preferences')
      await clickOn(app, '[role=dialog] [role=tab]', 4)
      await app.waitFor('the Appearance page', () =>
        app.execute(`return !!document.querySelector('[role=dialog] input[type=number]')`),
      )
      await photo(app, 'preferences-appearance')
      await closePanel(app)
    })

    it('shows the environment variables', async () => {
      const { app } = program
      await chooseInMenu(
        app,
        language === 'en' ? 'Tools' : 'Ferramentas',
        language === 'en' ? 'Environment variables…' : 'Variáveis de ambiente…',
      )
      await app.waitFor(
        'the rows',
        async () => (await textsOf(app, '[role=dialog] input[aria-label]:first-child')).length === 3,
      )
      await photo(app, 'environment')
      await closePanel(app)
    })

    it('shows the packages found', async () => {
      const { app } = program
      await clickOn(app, 'nav button', 3)
      await app.waitFor('the query field', () =>
        app.execute(`return document.activeElement?.matches('[role=dialog] form input')`),
      )
      await typeText(app, 'fixture')
      await press(app, 'Return')
      await app.waitFor('the results', async () => (await textsOf(app, '[data-testid=package]')).length === 1)
      await photo(app, 'packages')
      await closePanel(app)
    })

    it('shows the snippets', async () => {
      const { app } = program
      await clickOn(app, 'nav button', 2)
      await app.waitFor('the list', async () => (await textsOf(app, '[role=option]')).length === 3)
      await photo(app, 'snippets')
      await closePanel(app)
    })
  })
}

// @vitest-environment happy-dom
import { afterEach, beforeEach, describe, expect, it, vi, type Mock } from 'vitest'
import { flushSync, mount, unmount } from 'svelte'
import type { CloseHook } from '../shell/native'
import { settings, settingsDefaults } from '../shell/settings.svelte'
import { fakePageModel, fakeWorkspace } from '../test/fakes'
import { pageContext } from '../workspace/context'
import type { PackageStore } from '../workspace/packages.svelte'
import type { Workspace } from '../workspace/workspace.svelte'

// The editor needs Monaco, which happy-dom cannot run.
vi.mock('../editor/CodeEditor.svelte', async () => ({
  default: (await import('../test/EditorStub.test.svelte')).default,
}))

// Nor has it the document's font set: the editor's faces are loaded by the browser.
vi.mock('../editor/editorFonts', () => ({ loadEditorFonts: () => Promise.resolve() }))

const { default: App } = await import('./App.svelte')

const twoTabs = {
  version: 2,
  seen: '1.0.0',
  active: 'a',
  tabs: [
    { code: '', id: 'a' },
    { code: '', id: 'b' },
  ],
}

let app: ReturnType<typeof mount> | undefined
let workspace: Workspace
let guardClose: Mock<(hook: CloseHook) => void>
let packageStore: PackageStore
let answerSession: (session: unknown) => void
let fakes: ReturnType<typeof fakeWorkspace>

/** Mounts the layout over a real workspace with fake services, its session held back until `loaded`. */
function start(seen = '1.0.0', handlers: Record<string, (params: Record<string, unknown>) => unknown> = {}) {
  const session = new Promise((resolve) => (answerSession = resolve))
  fakes = fakeWorkspace(
    { loadState: () => session, saveState: () => null, packages: () => [], fonts: () => [], ...handlers },
    settings,
  )
  workspace = fakes.workspace
  workspace.seen = seen
  vi.spyOn(workspace, 'load')
  vi.spyOn(workspace, 'saveSoon')
  vi.spyOn(workspace, 'flushBeforeClose')
  const page = fakePageModel(fakes)
  guardClose = page.guardClose
  packageStore = page.model.packageStore
  app = mount(App, { target: document.body, context: pageContext(page.model) })
  flushSync()
}

/** Lets the held-back session arrive and the workspace finish loading. */
async function loaded(session: unknown = twoTabs, { editor = true } = {}) {
  answerSession(session)
  for (let turn = 0; turn < 100 && !workspace.ready; turn++) await Promise.resolve()
  flushSync()
  if (editor) await editorLoaded()
}

/** The editor loads once a frame with the session has been drawn. */
async function editorLoaded() {
  for (let turn = 0; turn < 30 && !document.querySelector('.editor-stub'); turn++) {
    await vi.advanceTimersByTimeAsync(16)
    await vi.dynamicImportSettled()
    flushSync()
  }
}

beforeEach(() => vi.useFakeTimers())
afterEach(() => {
  if (app) unmount(app)
  app = undefined
  document.body.replaceChildren()
  Object.assign(settings, settingsDefaults)
  vi.useRealTimers()
})

describe('App start-up', () => {
  it('shows the title bar alone until the session has loaded, then the panes', async () => {
    start()
    expect(workspace.load).toHaveBeenCalledOnce()
    expect(document.querySelector('.panes')).toBeNull()
    expect(document.querySelectorAll('header button.wc')).toHaveLength(3)
    await loaded()
    expect(document.querySelector('.panes .editor-stub')).not.toBeNull()
    expect(document.querySelector('.panes .output')).not.toBeNull()
  })

  it('shows the restored code as text in the editor’s place until the editor has loaded', async () => {
    start()
    const code = 'const a = 1\n\na'
    await loaded({ ...twoTabs, tabs: [{ code, id: 'a' }] }, { editor: false })
    expect(document.querySelector('.pane .preview')?.textContent).toBe(code)
    expect(document.querySelector('.editor-stub')).toBeNull()
    await editorLoaded()
    expect(document.querySelector('.pane .preview')).toBeNull()
    expect(document.querySelector('.pane .editor-stub')).not.toBeNull()
  })

  it('guards the close with the session save', async () => {
    start()
    const hook = vi.mocked(guardClose).mock.calls.at(-1)![0]
    await expect(hook()).resolves.toBe(true)
    expect(workspace.flushBeforeClose).toHaveBeenCalled()
  })

  it('saves the loaded session back once, and again after a change', async () => {
    start()
    expect(workspace.saveSoon).not.toHaveBeenCalled()
    await loaded()
    expect(workspace.saveSoon).toHaveBeenCalledTimes(1)
    settings.split = 37.52
    flushSync()
    expect(workspace.saveSoon).toHaveBeenCalledTimes(2)
    expect(vi.mocked(workspace.saveSoon).mock.calls[1][0]).toMatchObject({ settings: { split: 37.52 } })
  })

  const newsShown = () => document.querySelector('.veil [role=dialog]')?.getAttribute('aria-label') === 'What’s new'

  it.each([
    { seen: '0.1.0', news: true },
    { seen: '', news: true },
    { seen: undefined, news: true },
    { seen: '1.0.0', news: false },
  ])('shows the news of a session that saw $seen once, and marks them seen', async ({ seen, news }) => {
    start()
    await loaded({ ...twoTabs, seen })
    expect(workspace.seen).toBe('1.0.0')
    expect(newsShown()).toBe(news)
    expect(vi.mocked(workspace.saveSoon).mock.lastCall![0]).toMatchObject({ seen: '1.0.0' })
    document.querySelector<HTMLElement>('.veil .bar button')?.click()
    flushSync()
    expect(newsShown()).toBe(false)
  })

  it('shows no news on a first start without a session', async () => {
    start()
    await loaded(null)
    expect(workspace.ready).toBe(true)
    expect(newsShown()).toBe(false)
  })
})

describe('App run options', () => {
  it('runs the active tab again once per change of a run option, not for the loading itself', async () => {
    start()
    await loaded()
    const active = workspace.tabs[0]
    vi.spyOn(active, 'run')
    expect(active.run).not.toHaveBeenCalled()
    settings.showUndefined = true
    flushSync()
    expect(active.run).toHaveBeenCalledTimes(1)
    settings.split = 20
    flushSync()
    expect(active.run).toHaveBeenCalledTimes(1)
    settings.autoRun = false
    settings.showUndefined = false
    flushSync()
    expect(active.run).toHaveBeenCalledTimes(1)
  })
})

describe('App after the engine is lost', () => {
  it('keeps a restored tab whose run the loss cut short shown and saved, and runs it again only once edited', async () => {
    start()
    const code = 'process.kill(process.ppid)'
    await loaded({ ...twoTabs, tabs: [{ code, id: 'a' }, twoTabs.tabs[1]] })
    const active = workspace.tabs[0]
    expect(fakes.engine.ops('run')).toMatchObject([{ tab: 'a', code }])
    fakes.requests.lose()
    vi.spyOn(active, 'run')
    // Changed options, packages and settings leave it alone.
    settings.showUndefined = true
    flushSync()
    packageStore.onchange?.()
    vi.advanceTimersByTime(1000)
    expect(active.run).not.toHaveBeenCalled()
    expect(active.code).toBe(code)
    expect(document.querySelector('.panes .editor-stub')).not.toBeNull()
    active.edit('6 * 7')
    flushSync()
    expect(vi.mocked(workspace.saveSoon).mock.lastCall![0].tabs[0]).toMatchObject({ code: '6 * 7' })
    vi.advanceTimersByTime(300)
    expect(active.run).toHaveBeenCalledOnce()
  })
})

describe('App not-responding banner', () => {
  it('puts a tab off for 10 s with Wait, while another stuck tab shows at once', async () => {
    start()
    await loaded()
    const [first, second] = workspace.tabs
    vi.spyOn(first, 'stop')
    first.receive({ ev: 'unresponsive', runId: first.runId })
    second.receive({ ev: 'unresponsive', runId: second.runId })
    flushSync()
    const banner = () => document.querySelector('.stuck-banner')
    expect(banner()?.getAttribute('role')).toBe('alert')
    banner()!.querySelector<HTMLButtonElement>('.btn:not(.danger)')!.click()
    flushSync()
    expect(banner()).toBeNull()
    workspace.activeId = 'b'
    flushSync()
    expect(banner()).not.toBeNull()
    workspace.activeId = 'a'
    vi.advanceTimersByTime(10_000)
    flushSync()
    expect(banner()).not.toBeNull()
    banner()!.querySelector<HTMLButtonElement>('.btn.danger')!.click()
    flushSync()
    expect(first.stop).toHaveBeenCalled()
    expect(banner()).toBeNull()
  })
})

describe('App layout', () => {
  it.each([
    { showOutput: true, vertical: false, basis: '51%', splitter: 'vertical' },
    { showOutput: true, vertical: true, basis: '51%', splitter: 'horizontal' },
    { showOutput: false, vertical: false, basis: '100%', splitter: null },
  ])(
    'output $showOutput, stacked $vertical: editor basis $basis, splitter $splitter',
    async ({ showOutput, vertical, basis, splitter }) => {
      Object.assign(settings, { showOutput, vertical })
      start()
      await loaded()
      expect(document.querySelector<HTMLElement>('.panes > section')!.style.flexBasis).toBe(basis)
      expect(document.querySelector('.panes > .split')?.getAttribute('aria-orientation') ?? null).toBe(splitter)
      expect(document.querySelector('.panes > section.fill')!.classList.contains('gone')).toBe(!showOutput)
    },
  )
})

describe('App web view', () => {
  const webArea = () => document.querySelector('.web')!
  const webSwitch = () => document.querySelector<HTMLButtonElement>('[role=switch]')!

  it('runs the active tab on the Web by the switch, and shows the web view only for such a tab', async () => {
    start()
    await loaded()
    const [first] = workspace.tabs
    vi.spyOn(first, 'setRuntime')
    expect([webSwitch().getAttribute('aria-checked'), webArea().classList.contains('off')]).toEqual(['false', true])
    webSwitch().click()
    flushSync()
    expect(first.setRuntime).toHaveBeenCalledWith('browser')
    expect([webSwitch().getAttribute('aria-checked'), webArea().classList.contains('off')]).toEqual(['true', false])
    webSwitch().click()
    expect(first.setRuntime).toHaveBeenLastCalledWith('node')
  })

  it.each([
    { when: 'the web view is turned off', change: { showWebView: false } },
    { when: 'the output is hidden', change: { showOutput: false } },
  ])('keeps the web view mounted but off when $when', async ({ change }) => {
    start()
    await loaded()
    workspace.tabs[0].runtime = 'browser'
    Object.assign(settings, change)
    flushSync()
    expect(webArea().classList.contains('off')).toBe(true)
  })
})

describe('App console and status bar', () => {
  const error = { id: 1, key: '3:error:0', line: 3, kind: 'error', text: 'Error: boom' }

  it('opens the console on the errors view from the status bar, and hides it again', async () => {
    start()
    await loaded()
    expect(document.querySelector('aside')).toBeNull()
    workspace.tabs[0].entries = [error]
    flushSync()
    const count = [...document.querySelectorAll<HTMLElement>('footer button')].find((b) => b.textContent === '1 error')
    count!.click()
    flushSync()
    expect(settings.showConsole).toBe(true)
    expect(document.querySelector('aside [aria-selected=true]')?.textContent).toBe('Errors (1)')
    expect(document.querySelector('aside .text')?.textContent).toBe('Error: boom')
    document.querySelector<HTMLElement>('aside .tool[aria-label="Hide console"]')!.click()
    flushSync()
    expect([settings.showConsole, document.querySelector('aside')]).toEqual([false, null])
  })

  it('shows the activity bar while its setting is on, with the menu button showing the menu state', () => {
    start()
    const burger = () => document.querySelector<HTMLElement>('nav .burger')
    expect(burger()?.getAttribute('aria-expanded')).toBe('false')
    burger()!.click()
    flushSync()
    expect(burger()?.getAttribute('aria-expanded')).toBe('true')
    settings.showActivityBar = false
    flushSync()
    expect(document.querySelector('nav')).toBeNull()
  })

  it('puts the run controls in the editor head and the status bar below the panes', async () => {
    start()
    await loaded()
    expect(document.querySelectorAll('.panes section .head .ctl')).toHaveLength(2)
    expect(document.querySelector('.panes + footer')).not.toBeNull()
  })
})

describe('App panels', () => {
  const panel = () => document.querySelector('.veil [role=dialog]')?.getAttribute('aria-label') ?? null
  const navButton = (label: string) => document.querySelector<HTMLElement>(`nav button[aria-label="${label}"]`)!
  const editor = () => document.querySelector<HTMLTextAreaElement>('.editor-stub')!

  async function settle() {
    for (let turn = 0; turn < 20; turn++) await Promise.resolve()
    flushSync()
  }

  it.each([
    ['Preferences', 'Preferences'],
    ['Packages', 'Packages'],
    ['Snippets', 'Snippets'],
  ])('opens %s from the activity bar, and gives the editor the focus when it closes', async (button, title) => {
    start()
    await loaded()
    navButton(button).click()
    flushSync()
    expect(panel()).toBe(title)
    document.querySelector<HTMLElement>('.veil .bar button')!.click()
    await settle()
    expect(panel()).toBeNull()
    expect(document.activeElement).toBe(editor())
  })

  it('opens the packages dialog from the output’s Install button and shows the install failing', async () => {
    start('1.0.0', {
      installPackage: () => {
        throw new Error('No package named left-pad was found in the registry.')
      },
    })
    await loaded()
    workspace.tabs[0].entries = [
      { id: 1, key: '1:error:0', line: 1, kind: 'error', text: 'Cannot find package left-pad', missing: 'left-pad' },
    ]
    flushSync()
    document.querySelector<HTMLElement>('.output .get')!.click()
    flushSync()
    expect(panel()).toBe('Packages')
    await settle()
    expect(document.querySelector('.veil [role=alert]')?.textContent).toBe(
      'No package named left-pad was found in the registry.',
    )
    expect(packageStore.busy).toBe('')
  })

  it('makes a snippet of the editor’s selection, shows it selected, and inserts it into the editor', async () => {
    start()
    await loaded()
    editor().value = 'const a = 1\n  const b = 2'
    editor().setSelectionRange(12, 25)
    document.querySelector<HTMLElement>('.editor-stub + [data-action=snippet]')!.click()
    flushSync()
    expect(panel()).toBe('Snippets')
    expect(workspace.snippets).toMatchObject([{ name: 'const b = 2', code: '  const b = 2' }])
    expect(document.querySelector('[role=option][aria-selected=true] b')?.textContent).toBe('const b = 2')
    expect(document.activeElement).toBe(document.querySelector('.edit input[aria-label=Name]'))
    editor().setSelectionRange(0, 0)
    ;[...document.querySelectorAll<HTMLElement>('.edit .btn')].find((b) => b.textContent === 'Insert')!.click()
    await settle()
    expect(panel()).toBeNull()
    expect(document.activeElement).toBe(editor())
    expect(editor().value).toBe('  const b = 2const a = 1\n  const b = 2')
  })
})

describe('App main menu and chords', () => {
  const menuCorner = () => {
    const wrap = document.querySelector<HTMLElement>('.wrap')
    return wrap && [wrap.style.left, wrap.style.top]
  }
  const chord = (key: string) =>
    window.dispatchEvent(new KeyboardEvent('keydown', { key, ctrlKey: true, bubbles: true, cancelable: true }))

  it('opens the menu at (68, 8) beside the activity bar and at (4, 48) under the title bar’s button', () => {
    start()
    document.querySelector<HTMLElement>('nav .burger')!.click()
    flushSync()
    expect(menuCorner()).toEqual(['68px', '8px'])
    document.querySelector<HTMLElement>('.shade')!.click()
    flushSync()
    expect(menuCorner()).toBeNull()

    settings.showActivityBar = false
    flushSync()
    const button = document.querySelector<HTMLElement>('header button[aria-haspopup=menu]')!
    button.click()
    flushSync()
    expect([menuCorner(), button.getAttribute('aria-expanded')]).toEqual([['4px', '48px'], 'true'])
    button.click()
    flushSync()
    expect(menuCorner()).toBeNull()
  })

  it('changes nothing of the session from the tab bar, the menu or the activity bar until it has loaded', async () => {
    start()
    const press = (element: HTMLElement | null | undefined) => {
      element?.click()
      flushSync()
    }
    const row = (label: string) =>
      [...document.querySelectorAll<HTMLButtonElement>('[role=menuitem]')].find((button) =>
        button.textContent?.startsWith(label),
      )
    press(document.querySelector<HTMLElement>('header .add'))
    press(document.querySelector<HTMLElement>('nav .burger'))
    press(row('New tab'))
    press(document.querySelector<HTMLElement>('nav .burger'))
    press(document.querySelector<HTMLElement>('nav .burger'))
    press(
      [...document.querySelectorAll<HTMLElement>('[role=menuitem][data-group]')].find((g) => g.textContent === 'View'),
    )
    press(row('Vertical layout'))
    press(document.querySelector<HTMLElement>('nav [aria-label=Preferences]'))
    press(document.querySelector<HTMLElement>('nav [aria-label=Snippets]'))
    expect(workspace.tabs).toEqual([])
    expect(settings.vertical).toBe(false)
    expect(document.querySelector('.veil [role=dialog]')).toBeNull()
    await loaded()
    expect(workspace.tabs.map((tab) => tab.id)).toEqual(['a', 'b'])
    expect(vi.mocked(workspace.saveSoon).mock.lastCall![0].tabs).toHaveLength(2)
    press(document.querySelector<HTMLElement>('header .add'))
    expect(workspace.tabs).toHaveLength(3)
  })

  it('takes chords only once the session has loaded, and a chord closes the open menu', async () => {
    start()
    expect(chord('j')).toBe(true)
    expect(settings.showConsole).toBe(false)
    await loaded()
    document.querySelector<HTMLElement>('nav .burger')!.click()
    flushSync()
    expect(chord('j')).toBe(false)
    flushSync()
    expect([settings.showConsole, menuCorner()]).toEqual([true, null])
  })

  it('swallows chords while a panel is open, and takes them again once it has closed', async () => {
    start()
    await loaded()
    expect(chord(',')).toBe(false)
    flushSync()
    expect(document.querySelector('.veil [role=dialog]')?.getAttribute('aria-label')).toBe('Preferences')
    expect(chord('j')).toBe(false)
    flushSync()
    expect(settings.showConsole).toBe(false)
    document.querySelector<HTMLElement>('.veil .bar button')!.click()
    for (let turn = 0; turn < 20; turn++) await Promise.resolve()
    flushSync()
    chord('j')
    flushSync()
    expect(settings.showConsole).toBe(true)
  })

  it('opens a row’s panel from the menu: Help, What’s new', async () => {
    start()
    await loaded()
    document.querySelector<HTMLElement>('nav .burger')!.click()
    flushSync()
    document.querySelector<HTMLElement>('.wrap [data-group="6"]')!.focus()
    flushSync()
    document.querySelector<HTMLElement>('.wrap .sub button')!.click()
    flushSync()
    expect([menuCorner(), document.querySelector('.veil [role=dialog]')?.getAttribute('aria-label')]).toEqual([
      null,
      'What’s new',
    ])
  })
})

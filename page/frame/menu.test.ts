import { describe, expect, it, vi } from 'vitest'
import { createCommands } from './commands'
import { buildMenuGroups, type MenuGroup, type MenuRow } from './menu'
import { handleShortcutKey, type ShortcutEvent } from './shortcuts'
import { en } from '../shell/messages/en'
import { fakeCommandTab, fakeCommandTarget } from '../test/commandFakes'

function fakeSources() {
  const tab = fakeCommandTab()
  const { target, workspace, editor, settings } = fakeCommandTarget(tab)
  const groups = buildMenuGroups({
    ...target,
    commands: createCommands(target),
    translate: (key) => en[key],
    appThemes: [
      { id: 'vantro-dark', label: () => 'Dark' },
      { id: 'system', label: () => 'Follow the system' },
    ],
    editorThemes: [
      { id: 'pimzel-dark', label: () => 'Tessik Dark' },
      { id: 'Night-Owl', label: () => 'Night Owl' },
    ],
  })
  return { groups, tab, workspace, editor, settings, target }
}

function row(groups: MenuGroup[], label: string): MenuRow {
  const found = groups.flatMap((group) => group.rows).find((candidate) => candidate?.label === label)
  if (!found) throw new Error(`no row ${label}`)
  return found
}

/** Each group as its label and its rows as "label [key]" texts, "—" for separators. */
function outline(groups: MenuGroup[]) {
  return groups.map((group) => [
    group.label,
    group.rows.map((entry) => (entry === null ? '—' : entry.key ? `${entry.label} [${entry.key}]` : entry.label)),
  ])
}

describe('the main menu table', () => {
  it('holds every group and row in order, with their shortcut texts', () => {
    expect(outline(fakeSources().groups)).toEqual([
      [
        'File',
        [
          'New tab [Ctrl+T]',
          'Reopen closed tab [Ctrl+Shift+T]',
          '—',
          'Open… [Ctrl+O]',
          'Save [Ctrl+S]',
          'Save as… [Ctrl+Shift+S]',
          'Export output…',
          '—',
          'Close tab [Ctrl+W]',
          'Close other tabs [Ctrl+Alt+T]',
          '—',
          'Preferences… [Ctrl+,]',
        ],
      ],
      [
        'Edit',
        [
          'Undo [Ctrl+Z]',
          'Redo [Ctrl+Shift+Z]',
          '—',
          'Cut [Ctrl+X]',
          'Copy [Ctrl+C]',
          'Paste [Ctrl+V]',
          'Select all [Ctrl+A]',
          '—',
          'Find [Ctrl+F]',
          'Replace [Ctrl+H]',
        ],
      ],
      [
        'Action',
        [
          'Run [Ctrl+Enter]',
          'Stop [Ctrl+.]',
          'Clear results [Ctrl+L]',
          '—',
          'Format code [Ctrl+Shift+F]',
          'Toggle comment [Ctrl+/]',
          'Block comment [Ctrl+Alt+/]',
          'Magic comment [Ctrl+Alt+Shift+/]',
          '—',
          'Auto run',
          'Run on the Web',
          'Working directory…',
        ],
      ],
      [
        'Tools',
        [
          'Manage packages…',
          '—',
          'Snippet library…',
          'Create snippet…',
          '—',
          'Environment variables…',
          'Show console [Ctrl+J]',
        ],
      ],
      [
        'View',
        [
          'Increase font size [Ctrl++]',
          'Decrease font size [Ctrl+-]',
          'Reset font size [Ctrl+0]',
          '—',
          'Full screen [F11]',
          '—',
          'Output',
          'Web View',
          'Activity bar',
          'Tab bar with a single tab',
          'Vertical layout',
          'Align output with code',
        ],
      ],
      ['Themes', ['Dark', 'Follow the system', '—', 'Tessik Dark', 'Night Owl']],
      ['Help', ['What’s new…', 'Updates…', '—', 'Log…', 'About Tessik…']],
    ])
  })

  it('asks whether a row is disabled each time, from the state at that moment', () => {
    const { groups, tab, workspace } = fakeSources()
    const off = (label: string) => row(groups, label).off?.() ?? false
    expect([off('Reopen closed tab'), off('Export output…'), off('Stop'), off('Create snippet…')]).toEqual([
      true,
      true,
      true,
      false,
    ])
    workspace.closed = [{}]
    tab.entries = [{}]
    tab.running = true
    tab.code = ' \n\t'
    expect([off('Reopen closed tab'), off('Export output…'), off('Stop'), off('Create snippet…')]).toEqual([
      false,
      false,
      false,
      true,
    ])
    tab.running = false
    tab.page = 'http://127.0.0.1:1/t/1/'
    expect(off('Stop')).toBe(false)
  })

  it('disables the Web View row for a node tab but still checks it while the view is on', () => {
    const { groups, tab, settings } = fakeSources()
    const webView = row(groups, 'Web View')
    settings.showWebView = true
    expect([webView.off!(), webView.on!()]).toEqual([true, true])
    tab.runtime = 'browser'
    settings.showWebView = false
    expect([webView.off!(), webView.on!()]).toEqual([false, false])
  })

  it('checks and flips a setting row', () => {
    const { groups, settings } = fakeSources()
    const vertical = row(groups, 'Vertical layout')
    expect(vertical.on!()).toBe(false)
    vertical.do()
    expect([settings.vertical, vertical.on!()]).toEqual([true, true])
    row(groups, 'Show console').do()
    expect(settings.showConsole).toBe(true)
  })

  it('checks Run on the Web by the active tab and switches its runtime', () => {
    const { groups, tab } = fakeSources()
    const web = row(groups, 'Run on the Web')
    expect(web.on!()).toBe(false)
    tab.runtime = 'browser'
    expect(web.on!()).toBe(true)
    web.do()
    expect(tab.setRuntime).toHaveBeenCalledWith('node')
  })

  it('checks the current theme only, and none for an unknown theme', () => {
    const { groups, settings } = fakeSources()
    const themes = groups.find((group) => group.label === 'Themes')!.rows.filter((entry) => entry !== null)
    const checked = () => themes.filter((entry) => entry.on!()).map((entry) => entry.label)
    expect(checked()).toEqual(['Tessik Dark'])
    row(groups, 'Night Owl').do()
    expect([settings.theme, checked()]).toEqual(['Night-Owl', ['Night Owl']])
    settings.theme = 'gone'
    expect(checked()).toEqual([])
  })

  it('waits for the session with every row but those that only show something', () => {
    const { groups, workspace } = fakeSources()
    const rows = groups.flatMap((group) => group.rows).filter((entry) => entry !== null)
    workspace.ready = false
    expect(rows.filter((entry) => !entry.off?.()).map((entry) => entry.label)).toEqual([
      'Manage packages…',
      'Full screen',
      'What’s new…',
      'Updates…',
      'Log…',
      'About Tessik…',
    ])
    workspace.ready = true
    expect(rows.filter((entry) => entry.off?.()).map((entry) => entry.label)).toEqual([
      'Reopen closed tab',
      'Export output…',
      'Stop',
      'Web View',
    ])
  })

  it('runs editor commands through the editor', () => {
    const { groups, editor } = fakeSources()
    row(groups, 'Toggle comment').do()
    row(groups, 'Find').do()
    expect(editor.action.mock.calls).toEqual([['editor.action.commentLine'], ['actions.find']])
  })
})

/** The key press a chord text such as "Ctrl+Alt+Shift+/" stands for, on a US keyboard. */
function press(chord: string): ShortcutEvent {
  const [, ctrl, modifiers, key] = /^(Ctrl)?((?:\+Alt|\+Shift)*)\+?(.+)$/.exec(chord)!
  return {
    key,
    code: key === '/' ? 'Slash' : '',
    ctrlKey: ctrl !== undefined,
    metaKey: false,
    shiftKey: modifiers.includes('+Shift'),
    altKey: modifiers.includes('+Alt'),
    repeat: false,
    preventDefault: vi.fn(),
    stopPropagation: vi.fn(),
  }
}

/** Everything the fakes were asked to do, and the settings the commands change. */
function effects(fakes: ReturnType<typeof fakeSources>) {
  const { tab, workspace, editor, settings, target } = fakes
  const calls = (spies: object) =>
    Object.entries(spies).flatMap(([name, spy]) =>
      vi.isMockFunction(spy)
        ? [[name, spy.mock.calls.map((args) => args.map((arg) => (arg === tab ? 'tab' : arg)))]]
        : [],
    )
  return {
    tab: calls(tab),
    workspace: calls(workspace),
    editor: calls(editor),
    target: calls({ ...target, editor: undefined }),
    settings: { fontSize: settings.fontSize, showConsole: settings.showConsole },
  }
}

/** Menu sources whose font size is off the default, so that a reset shows. */
function freshSources() {
  const fakes = fakeSources()
  fakes.settings.fontSize = 20
  return fakes
}

describe('the chords the menu shows', () => {
  const shown = fakeSources()
    .groups.flatMap((group) => group.rows)
    .filter((candidate): candidate is MenuRow & { key: string } => !!candidate?.key)
    .map((candidate) => [candidate.label, candidate.key] as const)

  it.each(shown)('%s: pressing %s does what the row does, or is left to the editor', (label, chord) => {
    const byRow = freshSources()
    row(byRow.groups, label).do()
    const byKey = freshSources()
    const commands = createCommands(byKey.target)
    const event = press(chord)
    handleShortcutKey(event, {
      vim: false,
      textFocused: () => true,
      inDesktopHost: true,
      ready: () => true,
      busy: () => false,
      toggleFullscreen: byKey.target.toggleFullscreen,
      perform: (command) => commands[command](),
    })
    if (vi.mocked(event.preventDefault).mock.calls.length === 0) {
      // The editor's own key bindings carry out its commands, and the row asks the editor for the same.
      expect(effects(byRow).editor).not.toEqual(effects(freshSources()).editor)
      return
    }
    expect(effects(byKey)).toEqual(effects(byRow))
    expect(effects(byKey)).not.toEqual(effects(freshSources()))
  })
})

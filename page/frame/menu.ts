// The main menu's table: its groups and rows in order. Labels are translated
// when the table is built; `on` and `off` are asked again each time the menu
// draws, so they follow the state while it is open.
import type { MessageKey } from '../shell/i18n.svelte'
import type { Settings } from '../shell/settings.svelte'
import type { ThemeChoice } from '../editor/themeChoices'
import {
  blockCommentAction,
  replaceAction,
  type Command,
  type CommandEditor,
  type Commands,
  type CommandWorkspace,
} from './commands'
import { chordText, type EditorChord } from './shortcuts'

export interface MenuRow {
  label: string
  /** The chord shown at the right, from the chord table; the row binds nothing. */
  key?: string
  /** Draws a check mark while true. */
  on?: () => boolean
  /** Disables the row while true. */
  off?: () => boolean
  do: () => void
}

/** A group's rows; null draws a separator. */
export interface MenuGroup {
  label: string
  rows: (MenuRow | null)[]
}

export type ToggleSetting = {
  [name in keyof Settings]: Settings[name] extends boolean ? name : never
}[keyof Settings]

export interface MenuSources {
  workspace: CommandWorkspace
  settings: Settings
  editor(): CommandEditor | undefined
  commands: Commands
  translate(key: MessageKey): string
  appThemes: readonly ThemeChoice[]
  editorThemes: readonly ThemeChoice[]
}

export function buildMenuGroups(sources: MenuSources): MenuGroup[] {
  const { settings, commands, translate, workspace } = sources
  const active = () => workspace.active
  // A row that changes what the session holds waits until the session has
  // loaded: the loaded session would otherwise meet what was done before it.
  const waiting = (off?: () => boolean) => () => !workspace.ready || (off?.() ?? false)

  const command = (label: MessageKey, name: Command, off?: () => boolean): MenuRow => ({
    label: translate(label),
    key: chordText(name),
    off: waiting(off),
    do: commands[name],
  })
  /** A row that only shows something, which may be chosen at any time. */
  const anyTime = (label: MessageKey, name: Command): MenuRow => ({
    label: translate(label),
    key: chordText(name),
    do: commands[name],
  })
  const toggle = (label: MessageKey, setting: ToggleSetting, off?: () => boolean): MenuRow => ({
    label: translate(label),
    on: () => settings[setting],
    off: waiting(off),
    do: () => (settings[setting] = !settings[setting]),
  })
  const editorCommand = (label: MessageKey, chord: Command | EditorChord, id: string): MenuRow => ({
    label: translate(label),
    key: chordText(chord),
    off: waiting(),
    do: () => sources.editor()?.action(id),
  })
  const theme = (choice: ThemeChoice): MenuRow => ({
    label: choice.label(),
    on: () => settings.theme === choice.id,
    off: waiting(),
    do: () => (settings.theme = choice.id),
  })

  return [
    {
      label: translate('file'),
      rows: [
        command('newTab', 'newTab'),
        command('reopenTab', 'reopenTab', () => workspace.closed.length === 0),
        null,
        command('open', 'open'),
        command('save', 'save'),
        command('saveAs', 'saveAs'),
        command('exportOutput', 'exportOutput', () => (active()?.entries.length ?? 0) === 0),
        null,
        command('closeTab', 'closeTab'),
        command('closeOtherTabs', 'closeOtherTabs'),
        null,
        command('preferencesMore', 'preferences'),
      ],
    },
    {
      label: translate('edit'),
      rows: [
        editorCommand('undo', 'undo', 'undo'),
        editorCommand('redo', 'redo', 'redo'),
        null,
        editorCommand('cut', 'cut', 'editor.action.clipboardCutAction'),
        editorCommand('copy', 'copy', 'editor.action.clipboardCopyAction'),
        editorCommand('paste', 'paste', 'editor.action.clipboardPasteAction'),
        editorCommand('selectAll', 'selectAll', 'editor.action.selectAll'),
        null,
        editorCommand('find', 'find', 'actions.find'),
        editorCommand('replace', 'replace', replaceAction),
      ],
    },
    {
      label: translate('action'),
      rows: [
        command('run', 'run'),
        command('stop', 'stop', () => {
          const tab = active()
          return !tab || (!tab.running && tab.page === null)
        }),
        command('clearResults', 'clearResults'),
        null,
        command('formatCode', 'formatCode'),
        editorCommand('toggleComment', 'toggleComment', 'editor.action.commentLine'),
        editorCommand('blockComment', 'blockComment', blockCommentAction),
        command('magicComment', 'magicComment'),
        null,
        toggle('autoRun', 'autoRun'),
        { ...command('runOnWeb', 'runOnWeb'), on: () => active()?.runtime === 'browser' },
        command('workdirMore', 'workdir'),
      ],
    },
    {
      label: translate('tools'),
      rows: [
        anyTime('managePackages', 'managePackages'),
        null,
        command('snippetLibrary', 'snippetLibrary'),
        command('createSnippetMore', 'createSnippet', () => (active()?.code ?? '').trim() === ''),
        null,
        command('envVarsMore', 'envVars'),
        { ...toggle('showConsole', 'showConsole'), key: chordText('showConsole') },
      ],
    },
    {
      label: translate('view'),
      rows: [
        command('fontUp', 'fontUp'),
        command('fontDown', 'fontDown'),
        command('fontReset', 'fontReset'),
        null,
        anyTime('fullscreen', 'fullscreen'),
        null,
        toggle('output', 'showOutput'),
        toggle('webView', 'showWebView', () => active()?.runtime !== 'browser'),
        toggle('activityBar', 'showActivityBar'),
        toggle('tabBarSingle', 'showTabBar'),
        toggle('verticalLayout', 'vertical'),
        toggle('alignOutput', 'matchLines'),
      ],
    },
    {
      label: translate('themes'),
      rows: [...sources.appThemes.map(theme), null, ...sources.editorThemes.map(theme)],
    },
    {
      label: translate('help'),
      rows: [
        anyTime('newsMore', 'news'),
        anyTime('updatesMore', 'updates'),
        null,
        anyTime('logMore', 'log'),
        anyTime('aboutMore', 'about'),
      ],
    },
  ]
}

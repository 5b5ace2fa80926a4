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

export interface MenuRow {
  label: string
  /** The chord shown at the right; it binds nothing. */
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

  const command = (label: MessageKey, name: Command, key?: string, off?: () => boolean): MenuRow => ({
    label: translate(label),
    key,
    off,
    do: commands[name],
  })
  const toggle = (label: MessageKey, setting: ToggleSetting, key?: string, off?: () => boolean): MenuRow => ({
    label: translate(label),
    key,
    on: () => settings[setting],
    off,
    do: () => (settings[setting] = !settings[setting]),
  })
  const editorCommand = (label: MessageKey, key: string, id: string): MenuRow => ({
    label: translate(label),
    key,
    do: () => sources.editor()?.action(id),
  })
  const theme = (choice: ThemeChoice): MenuRow => ({
    label: choice.label(),
    on: () => settings.theme === choice.id,
    do: () => (settings.theme = choice.id),
  })

  return [
    {
      label: translate('file'),
      rows: [
        command('newTab', 'newTab', 'Ctrl+T'),
        command('reopenTab', 'reopenTab', 'Ctrl+Shift+T', () => workspace.closed.length === 0),
        null,
        command('open', 'open', 'Ctrl+O'),
        command('save', 'save', 'Ctrl+S'),
        command('saveAs', 'saveAs', 'Ctrl+Shift+S'),
        command('exportOutput', 'exportOutput', undefined, () => (active()?.entries.length ?? 0) === 0),
        null,
        command('closeTab', 'closeTab', 'Ctrl+W'),
        command('closeOtherTabs', 'closeOtherTabs', 'Ctrl+Alt+T'),
        null,
        command('preferencesMore', 'preferences', 'Ctrl+,'),
      ],
    },
    {
      label: translate('edit'),
      rows: [
        editorCommand('undo', 'Ctrl+Z', 'undo'),
        editorCommand('redo', 'Ctrl+Shift+Z', 'redo'),
        null,
        editorCommand('cut', 'Ctrl+X', 'editor.action.clipboardCutAction'),
        editorCommand('copy', 'Ctrl+C', 'editor.action.clipboardCopyAction'),
        editorCommand('paste', 'Ctrl+V', 'editor.action.clipboardPasteAction'),
        editorCommand('selectAll', 'Ctrl+A', 'editor.action.selectAll'),
        null,
        editorCommand('find', 'Ctrl+F', 'actions.find'),
        editorCommand('replace', 'Ctrl+H', replaceAction),
      ],
    },
    {
      label: translate('action'),
      rows: [
        command('run', 'run', 'Ctrl+Enter'),
        command('stop', 'stop', 'Ctrl+.', () => {
          const tab = active()
          return !tab || (!tab.running && tab.page === null)
        }),
        command('clearResults', 'clearResults', 'Ctrl+L'),
        null,
        command('formatCode', 'formatCode', 'Ctrl+Shift+F'),
        editorCommand('toggleComment', 'Ctrl+/', 'editor.action.commentLine'),
        editorCommand('blockComment', 'Ctrl+Alt+/', blockCommentAction),
        command('magicComment', 'magicComment', 'Ctrl+Alt+Shift+/'),
        null,
        toggle('autoRun', 'autoRun'),
        { ...command('runOnWeb', 'runOnWeb'), on: () => active()?.runtime === 'browser' },
        command('workdirMore', 'workdir'),
      ],
    },
    {
      label: translate('tools'),
      rows: [
        command('managePackages', 'managePackages'),
        null,
        command('snippetLibrary', 'snippetLibrary'),
        command('createSnippetMore', 'createSnippet', undefined, () => (active()?.code ?? '').trim() === ''),
        null,
        command('envVarsMore', 'envVars'),
        toggle('showConsole', 'showConsole', 'Ctrl+J'),
      ],
    },
    {
      label: translate('view'),
      rows: [
        command('fontUp', 'fontUp', 'Ctrl++'),
        command('fontDown', 'fontDown', 'Ctrl+-'),
        command('fontReset', 'fontReset', 'Ctrl+0'),
        null,
        command('fullscreen', 'fullscreen', 'F11'),
        null,
        toggle('output', 'showOutput'),
        toggle('webView', 'showWebView', undefined, () => active()?.runtime !== 'browser'),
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
        command('newsMore', 'news'),
        command('updatesMore', 'updates'),
        null,
        command('logMore', 'log'),
        command('aboutMore', 'about'),
      ],
    },
  ]
}

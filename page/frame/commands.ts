// The application's commands by name: the main menu's rows and the keyboard
// chords both run these, so a chord and its row always do the same thing.
import { editorFontDefaults } from '../shell/settings.svelte'

export type PanelId = 'prefs' | 'env' | 'packages' | 'snippets' | 'news' | 'updates' | 'log' | 'about'

/** What the commands use of a tab. */
export interface CommandTab {
  readonly id: string
  readonly code: string
  readonly runtime: 'node' | 'browser'
  readonly running: boolean
  readonly page: string | null
  readonly entries: readonly unknown[]
  run(): void
  stop(): void
  clear(): void
  setRuntime(runtime: 'node' | 'browser'): void
}

/** What the commands use of the workspace. */
export interface CommandWorkspace {
  /** The session has loaded. */
  readonly ready: boolean
  readonly active: CommandTab | undefined
  readonly closed: readonly unknown[]
  add(): unknown
  reopen(): Promise<void>
  open(): Promise<void>
  save(tab: CommandTab, saveAs?: boolean): Promise<boolean>
  exportOutput(tab: CommandTab): Promise<void>
  close(id: string): Promise<boolean>
  closeOthers(id: string): Promise<void>
  setWorkdir(tab: CommandTab): Promise<void>
  cycle(step: 1 | -1): void
}

/** What the commands use of the mounted editor. */
export interface CommandEditor {
  action(id: string): void
  format(): Promise<void>
  magic(): void
}

/** Everything the commands act on; the editor is absent while none is mounted. */
export interface CommandTarget {
  workspace: CommandWorkspace
  settings: { fontSize: number; showConsole: boolean }
  editor(): CommandEditor | undefined
  openPanel(id: PanelId): void
  toggleFullscreen(): void
  snippetFromEditor(): void
  openSnippetLibrary(): void
}

export const blockCommentAction = 'editor.action.blockComment'
export const replaceAction = 'editor.action.startFindReplaceAction'

const minFontSize = 8
const maxFontSize = 40

/** Step 0 restores the default size; any other step moves within 8..40. */
export function stepFontSize(settings: { fontSize: number }, step: number): void {
  settings.fontSize =
    step === 0 ? editorFontDefaults.fontSize : Math.min(maxFontSize, Math.max(minFontSize, settings.fontSize + step))
}

export function createCommands(target: CommandTarget) {
  const { workspace, settings } = target
  const onActive = (act: (tab: CommandTab) => unknown) => () => {
    const tab = workspace.active
    if (tab) void act(tab)
  }
  const onEditor = (act: (editor: CommandEditor) => unknown) => () => {
    const editor = target.editor()
    if (editor) void act(editor)
  }
  const panel = (id: PanelId) => () => target.openPanel(id)
  return {
    newTab: () => void workspace.add(),
    reopenTab: () => void workspace.reopen(),
    open: () => void workspace.open(),
    save: onActive((tab) => workspace.save(tab)),
    saveAs: onActive((tab) => workspace.save(tab, true)),
    exportOutput: onActive((tab) => workspace.exportOutput(tab)),
    closeTab: onActive((tab) => workspace.close(tab.id)),
    closeOtherTabs: onActive((tab) => workspace.closeOthers(tab.id)),
    nextTab: () => workspace.cycle(1),
    previousTab: () => workspace.cycle(-1),
    preferences: panel('prefs'),
    run: onActive((tab) => tab.run()),
    stop: onActive((tab) => tab.stop()),
    clearResults: onActive((tab) => tab.clear()),
    runOnWeb: onActive((tab) => tab.setRuntime(tab.runtime === 'browser' ? 'node' : 'browser')),
    workdir: onActive((tab) => workspace.setWorkdir(tab)),
    formatCode: onEditor((editor) => editor.format()),
    magicComment: onEditor((editor) => editor.magic()),
    blockComment: onEditor((editor) => editor.action(blockCommentAction)),
    replace: onEditor((editor) => editor.action(replaceAction)),
    managePackages: panel('packages'),
    snippetLibrary: () => target.openSnippetLibrary(),
    createSnippet: () => target.snippetFromEditor(),
    envVars: panel('env'),
    showConsole: () => (settings.showConsole = !settings.showConsole),
    fontUp: () => stepFontSize(settings, 1),
    fontDown: () => stepFontSize(settings, -1),
    fontReset: () => stepFontSize(settings, 0),
    fullscreen: () => target.toggleFullscreen(),
    news: panel('news'),
    updates: panel('updates'),
    log: panel('log'),
    about: panel('about'),
  }
}

export type Commands = ReturnType<typeof createCommands>
export type Command = keyof Commands

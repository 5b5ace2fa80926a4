// Stand-ins for what the application's commands act on: a tab, the workspace,
// the editor and the root layout's operations, all recording their calls.
import { vi } from 'vitest'
import type { CommandTab } from '../frame/commands'
import { settingsDefaults, type Settings } from '../shell/settings.svelte'

type Writable<T> = { -readonly [field in keyof T]: T[field] }

export function fakeCommandTab(fields: Partial<CommandTab> = {}) {
  const tab: Writable<CommandTab> = {
    id: 'active',
    code: 'let a = 1',
    runtime: 'node',
    running: false,
    page: null,
    entries: [],
    run: vi.fn(),
    stop: vi.fn(),
    clear: vi.fn(),
    setRuntime: vi.fn(),
    ...fields,
  }
  return tab
}

/** The command target over `tab` (none when null), with settings of their own. */
export function fakeCommandTarget(tab: CommandTab | null = fakeCommandTab()) {
  const editor = { action: vi.fn(), format: vi.fn(async () => {}), magic: vi.fn() }
  const workspace = {
    ready: true,
    active: tab ?? undefined,
    closed: [] as unknown[],
    add: vi.fn(),
    reopen: vi.fn(async () => {}),
    open: vi.fn(async () => {}),
    save: vi.fn(async () => true),
    exportOutput: vi.fn(async () => {}),
    close: vi.fn(async () => true),
    closeOthers: vi.fn(async () => {}),
    setWorkdir: vi.fn(async () => {}),
    cycle: vi.fn(),
  }
  const settings: Settings = { ...settingsDefaults }
  const target = {
    workspace,
    settings,
    editor: vi.fn((): typeof editor | undefined => editor),
    openPanel: vi.fn(),
    toggleFullscreen: vi.fn(),
    snippetFromEditor: vi.fn(),
    openSnippetLibrary: vi.fn(),
  }
  return { target, workspace, editor, settings }
}

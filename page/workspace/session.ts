// The session record the engine keeps between starts, and how a stored one is
// read back. Stored rows are checked and coerced one by one: a damaged session
// loses the rows it cannot read, never the page.
import type { DialogRequest, DialogResult } from '../shell/dialogs.svelte'
import type { MessageKey, PlaceholderArgs } from '../shell/i18n.svelte'
import type { Settings } from '../shell/settings.svelte'
import type { Clock, TimerHandle } from './clock'
import type { EnvVar } from './environment.svelte'
import { errorText } from './error-text'
import type { RunEvent, TabRecord } from './tab.svelte'
import type { Snippet, Workspace } from './workspace.svelte'

export const sessionVersion = 2

/** How many closed tabs are remembered. */
export const closedLimit = 20

export interface SessionSnapshot {
  version: number
  settings: Settings
  env: EnvVar[]
  snippets: Snippet[]
  active: string
  tabs: TabRecord[]
  closed: TabRecord[]
  seen: string
}

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value)
}

function text(value: unknown): string {
  return value === undefined || value === null ? '' : String(value)
}

function textOrNull(value: unknown): string | null {
  return typeof value === 'string' ? value : null
}

function rows<T>(list: unknown, read: (row: unknown) => T | null): T[] {
  if (!Array.isArray(list)) return []
  return list.map(read).filter((row): row is T => row !== null)
}

/** A stored session, or null when the engine answered none (any false value) or something that is not one. */
export function storedSession(answer: unknown): Record<string, unknown> | null {
  return isRecord(answer) ? answer : null
}

export function envRows(list: unknown): EnvVar[] {
  return rows(list, (row) =>
    isRecord(row) && typeof row.key === 'string' ? { key: row.key, value: text(row.value) } : null,
  )
}

export function snippetRows(list: unknown, newId: () => string): Snippet[] {
  return rows(list, (row) =>
    isRecord(row) && typeof row.code === 'string'
      ? {
          id: typeof row.id === 'string' ? row.id : newId(),
          name: text(row.name),
          description: text(row.description),
          code: row.code,
        }
      : null,
  )
}

/**
 * Tab rows with every field of the right type. Run events are routed by tab id,
 * so an id that is missing, empty or already taken gets a new one.
 */
export function tabRows(list: unknown, newId: () => string): TabRecord[] {
  const taken = new Set<string>()
  return rows(list, (row) => {
    if (!isRecord(row) || typeof row.code !== 'string') return null
    const id = typeof row.id === 'string' && row.id !== '' && !taken.has(row.id) ? row.id : newId()
    taken.add(id)
    return {
      id,
      code: row.code,
      name: text(row.name),
      filePath: textOrNull(row.filePath),
      // An unreadable flag counts as unsaved changes, so the stored code is kept, not replaced by the file's.
      dirty: typeof row.dirty === 'boolean' ? row.dirty : true,
      mtime: typeof row.mtime === 'number' ? row.mtime : null,
      cwd: textOrNull(row.cwd),
      runtime: row.runtime === 'browser' ? 'browser' : 'node',
    }
  })
}

/** What loading and saving need besides the workspace itself. */
export interface SessionServices {
  callKernel(method: string, params?: object): Promise<unknown>
  onKernelEvent(listener: (event: RunEvent) => void): unknown
  onKernelLost(listener: () => void): void
  alertDialog(title: string, message: string): Promise<unknown>
  showDialog(request: DialogRequest): Promise<DialogResult>
  translate(key: MessageKey, args?: PlaceholderArgs): string
  settings: Settings
  applySettings(record: unknown): void
  editorFontDefaults: Readonly<Pick<Settings, 'font' | 'fontSize' | 'lineNumbers' | 'activeLine'>>
  /** The page's local storage; may be missing or throw. */
  storage(): Pick<Storage, 'getItem'> | null | undefined
  randomUUID(): string
  clock: Clock
}

/** A plain copy of the session; later changes do not reach it. */
export function takeSnapshot(workspace: Workspace, settings: Settings): SessionSnapshot {
  return {
    version: sessionVersion,
    settings: { ...settings },
    env: workspace.env.map(({ key, value }) => ({ key, value })),
    snippets: workspace.snippets.map(({ id, name, description, code }) => ({ id, name, description, code })),
    active: workspace.activeId,
    tabs: workspace.tabs.map((tab) => tab.toJSON()),
    closed: workspace.closed.map((record) => ({ ...record })),
    seen: workspace.seen,
  }
}

/**
 * Subscribes the tabs to the engine, reads the stored session (or, without one,
 * the legacy local-storage keys or the welcome program) and selects a tab.
 */
export async function loadSession(workspace: Workspace, services: SessionServices): Promise<void> {
  services.onKernelEvent((event) => workspace.tabs.find((tab) => tab.id === event.tab)?.receive(event))
  services.onKernelLost(() => workspace.tabs.forEach((tab) => tab.lose()))
  let session: Record<string, unknown> | null = null
  try {
    session = storedSession(await services.callKernel('loadState', {}))
  } catch (error) {
    const { translate } = services
    await services.alertDialog(
      translate('sessionNotLoaded'),
      translate('sessionNotLoadedText', { message: errorText(error) }),
    )
    workspace.readOnly = true
  }
  if (session) await restore(workspace, services, session)
  else startAfresh(workspace, services)
  if (workspace.tabs.length === 0) workspace.tabs.push(workspace.makeTab({}))
  const active = workspace.tabs.find((tab) => tab.id === session?.active) ?? workspace.tabs[0]
  workspace.select(active.id)
  workspace.ready = true
}

function resetEditorFont(services: SessionServices): void {
  Object.assign(services.settings, services.editorFontDefaults)
}

async function restore(workspace: Workspace, services: SessionServices, session: Record<string, unknown>) {
  services.applySettings(session.settings)
  if (typeof session.version !== 'number' || session.version < sessionVersion) resetEditorFont(services)
  workspace.seen = typeof session.seen === 'string' ? session.seen : ''
  workspace.env = envRows(session.env)
  workspace.snippets = snippetRows(session.snippets, services.randomUUID)
  workspace.closed = tabRows(session.closed, services.randomUUID).slice(-closedLimit)
  for (const record of tabRows(session.tabs, services.randomUUID)) {
    const tab = workspace.makeTab(record)
    await workspace.syncDisk(tab, record.dirty)
    workspace.tabs.push(tab)
  }
}

/** Without a session: the settings and code an older version kept in local storage. */
function startAfresh(workspace: Workspace, services: SessionServices): void {
  let code: string | null = null
  try {
    const storage = services.storage()
    services.applySettings(JSON.parse(storage?.getItem('tessik.settings') ?? 'null'))
    code = storage?.getItem('tessik.code') ?? null
  } catch {
    // Storage that cannot be read, or settings that are not JSON, count as absent.
  }
  resetEditorFont(services)
  workspace.tabs.push(workspace.makeTab({ code: code ?? services.translate('welcome') }))
}

const saveDelay = 400

/** Saves the session 400 ms after the last of a burst of changes, with the last snapshot. */
export function saveSoon(workspace: Workspace, services: SessionServices, state: SessionSnapshot): void {
  cancelSave(workspace, services)
  workspace.saveTimer = services.clock.setTimeout(() => void flushSession(workspace, services, state), saveDelay)
}

function cancelSave(workspace: Workspace, services: SessionServices): void {
  if (workspace.saveTimer !== undefined) services.clock.clearTimeout(workspace.saveTimer)
  workspace.saveTimer = undefined
}

/**
 * How long the save at close may take before it counts as failed, so that an
 * engine that never answers cannot hold the window: the user is asked instead.
 * It is shorter than the close guard's own time-out, which waits while a
 * question is shown.
 */
const closeSaveLimit = 4000

type SaveOutcome = { failed: false } | { failed: true; error: unknown }

function withinTime(promise: Promise<unknown>, ms: number, services: SessionServices): Promise<unknown> {
  let timer: TimerHandle | undefined
  const late = new Promise((_, reject) => {
    timer = services.clock.setTimeout(() => reject(new Error(services.translate('engineDown'))), ms)
  })
  return Promise.race([promise, late]).finally(() => services.clock.clearTimeout(timer!))
}

/** Sends the session to the engine, unless this page load may not save or has not loaded yet. */
async function send(
  workspace: Workspace,
  services: SessionServices,
  state: SessionSnapshot,
  limit?: number,
): Promise<SaveOutcome> {
  cancelSave(workspace, services)
  if (workspace.readOnly || !workspace.ready) return { failed: false }
  try {
    const saved = services.callKernel('saveState', { state })
    await (limit === undefined ? saved : withinTime(saved, limit, services))
    workspace.warned = false
    return { failed: false }
  } catch (error) {
    return { failed: true, error }
  }
}

/** Saves now; a failure is shown once until a save succeeds again. Answers false when the save failed. */
export async function flushSession(
  workspace: Workspace,
  services: SessionServices,
  state: SessionSnapshot,
): Promise<boolean> {
  const outcome = await send(workspace, services, state)
  if (!outcome.failed) return true
  if (!workspace.warned) {
    workspace.warned = true
    await services.alertDialog(services.translate('sessionNotSaved'), errorText(outcome.error))
  }
  return false
}

/**
 * Saves before the window closes. A failure is always shown here, even after an
 * earlier warning, since closing now would lose the unsaved session: the user
 * closes anyway or cancels. Answers whether the window may close.
 */
export async function flushBeforeClose(
  workspace: Workspace,
  services: SessionServices,
  state: SessionSnapshot,
): Promise<boolean> {
  const outcome = await send(workspace, services, state, closeSaveLimit)
  if (!outcome.failed) return true
  workspace.warned = true
  const { translate } = services
  const answer = await services.showDialog({
    title: translate('sessionNotSaved'),
    message: errorText(outcome.error),
    buttons: [
      { id: 'close', label: translate('close'), danger: true },
      { id: 'cancel', label: translate('cancel') },
    ],
  })
  return answer.id === 'close'
}

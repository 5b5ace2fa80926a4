// The session record the engine keeps between starts: how a stored one is read
// back, and the store that loads it and saves it 400 ms after each change.
// Stored rows are checked and coerced one by one: a damaged session loses the
// rows it cannot read, never the page.
import type { TimerHandle } from '../shell/clock'
import type { PageRestart } from '../shell/host'
import { isRecord } from '../shell/isRecord'
import type { Settings } from '../shell/settings.svelte'
import { errorText } from './error-text'
import type { EnvVar, SessionServices, SessionSnapshot, Snippet, TabRecord } from './model'
import type { Tab } from './tab.svelte'

export const sessionVersion = 2

/** How many closed tabs are remembered. */
export const closedLimit = 20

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
      ...(isRecord(row.editorView) ? { editorView: row.editorView } : {}),
    }
  })
}

/** The log's line on a page loaded again after the web view's process ended. */
export function restartReport(restarted: Exclude<PageRestart, null>, heldTabs: string[]): string {
  const why =
    restarted === 'unresponsive'
      ? 'the web view stopped responding and was ended by Terminate'
      : 'the web view’s process ended by itself (a crash)'
  const tabs = heldTabs.length > 0 ? heldTabs.join(', ') : 'none'
  return `${why}; the browser runs’ pages ended with it; browser tabs that wait to be run by hand: ${tabs}`
}

/** What the session fills and reads of the workspace. */
export interface SessionHolder {
  tabs: Tab[]
  activeId: string
  env: EnvVar[]
  snippets: Snippet[]
  closed: TabRecord[]
  seen: string
  ready: boolean
  makeTab(record: Partial<TabRecord>): Tab
  tab(id: string): Tab | undefined
  select(id: string): void
  syncDisk(tab: Tab, keepCode: boolean): Promise<void>
}

/** A plain copy of the session; later changes do not reach it. */
export function takeSnapshot(workspace: SessionHolder, settings: Settings): SessionSnapshot {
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

const saveDelay = 400

/**
 * How long a save may go unanswered before it counts as not saved: the user is
 * told at once rather than at close, and at close is asked whether to close
 * without it, so that an engine that never answers cannot hold the window. It
 * is shorter than the close guard's own time-out, which waits while a question
 * is shown.
 */
const saveAnswerLimit = 4000

type SaveOutcome = { failed: false } | { failed: true; error: unknown }

/** Loads the session into a workspace and saves it back through the engine. */
export class SessionStore {
  /** Nothing is saved during this page load: the stored session could not be read. */
  readOnly = false
  /** The pending save. */
  saveTimer: TimerHandle | undefined
  /** A failed save has been shown, and no save has succeeded since. */
  warned = false
  #holder: SessionHolder
  #services: SessionServices
  /** The snapshot of the pending save. */
  #waiting: SessionSnapshot | undefined

  constructor(holder: SessionHolder, services: SessionServices) {
    this.#holder = holder
    this.#services = services
  }

  /**
   * Subscribes the tabs to the engine, reads the stored session (or, without one,
   * the legacy local-storage keys or the welcome program) and selects a tab.
   */
  async load(): Promise<void> {
    const workspace = this.#holder
    const services = this.#services
    services.onKernelEvent((event) => {
      // A browser run's page can stop the whole page with it: what waits to be saved
      // goes before the page starts.
      if (event.ev === 'page') this.flushPending()
      workspace.tab(event.tab)?.receive(event)
    })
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
      this.readOnly = true
    }
    if (session) await this.#restore(session)
    else this.#startAfresh()
    if (workspace.tabs.length === 0) workspace.tabs.push(workspace.makeTab({}))
    this.#afterRestart()
    const active = workspace.tabs.find((tab) => tab.id === session?.active) ?? workspace.tabs[0]
    workspace.select(active.id)
    workspace.ready = true
  }

  #resetEditorFont(): void {
    Object.assign(this.#services.settings, this.#services.editorFontDefaults)
  }

  async #restore(session: Record<string, unknown>): Promise<void> {
    const workspace = this.#holder
    const services = this.#services
    services.applySettings(session.settings)
    if (typeof session.version !== 'number' || session.version < sessionVersion) this.#resetEditorFont()
    workspace.seen = typeof session.seen === 'string' ? session.seen : ''
    workspace.env = envRows(session.env)
    workspace.snippets = snippetRows(session.snippets, services.randomUUID)
    workspace.closed = tabRows(session.closed, services.randomUUID).slice(-closedLimit)
    for (const record of tabRows(session.tabs, services.randomUUID)) {
      // A tab shown for the first time starts at the top; only a page loaded again
      // after its process ended shows the tabs as they were.
      const tab = workspace.makeTab(services.restarted === null ? { ...record, editorView: undefined } : record)
      await workspace.syncDisk(tab, record.dirty)
      // Its page would share the window's process, and code that never yields
      // would stop the window at every start: it runs once the user asks.
      if (tab.runtime === 'browser') tab.holdBack()
      workspace.tabs.push(tab)
    }
  }

  /**
   * The host loaded the page again once the web view's process had ended, with every
   * browser run's page in it, and one of them may have been what stopped it: no tab of
   * the browser runtime runs again by itself. The runs that the page before started
   * in the engine end too: nothing is left to show them. The engine's log keeps
   * what happened.
   */
  #afterRestart(): void {
    const { restarted, callKernel } = this.#services
    if (restarted === null) return
    const message = restarted === 'unresponsive' ? 'webViewHung' : 'webViewCrashed'
    const held: string[] = []
    for (const tab of this.#holder.tabs) {
      tab.stop()
      if (tab.runtime !== 'browser') continue
      tab.holdBack({ key: 'restart', message })
      held.push(`“${tab.title}”`)
    }
    callKernel('report', { text: restartReport(restarted, held) }).catch(() => {})
  }

  /** Without a session: the settings and code an older version kept in local storage. */
  #startAfresh(): void {
    const services = this.#services
    let code: string | null = null
    try {
      const storage = services.storage()
      services.applySettings(JSON.parse(storage?.getItem('tessik.settings') ?? 'null'))
      code = storage?.getItem('tessik.code') ?? null
    } catch {
      // Storage that cannot be read, or settings that are not JSON, count as absent.
    }
    this.#resetEditorFont()
    this.#holder.tabs.push(this.#holder.makeTab({ code: code ?? services.translate('welcome') }))
  }

  /** Saves the session 400 ms after the last of a burst of changes, with the last snapshot. */
  saveSoon(state: SessionSnapshot): void {
    this.#cancelSave()
    this.#waiting = state
    this.saveTimer = this.#services.clock.setTimeout(() => void this.flush(state), saveDelay)
  }

  /** Saves now what `saveSoon` holds back, if anything. */
  flushPending(): void {
    if (this.saveTimer !== undefined) void this.flush(this.#waiting!)
  }

  #cancelSave(): void {
    if (this.saveTimer !== undefined) this.#services.clock.clearTimeout(this.saveTimer)
    this.saveTimer = undefined
    this.#waiting = undefined
  }

  /** The promise's value, or undefined when `ms` pass first. */
  #withinTime<T>(promise: Promise<T>, ms: number): Promise<T | undefined> {
    const { clock } = this.#services
    let timer: TimerHandle | undefined
    const late = new Promise<undefined>((resolve) => {
      timer = clock.setTimeout(() => resolve(undefined), ms)
    })
    return Promise.race([promise, late]).finally(() => clock.clearTimeout(timer!))
  }

  /** Sends the session to the engine, unless this page load may not save or has not loaded yet. */
  async #send(state: SessionSnapshot): Promise<SaveOutcome> {
    this.#cancelSave()
    if (this.readOnly || !this.#holder.ready) return { failed: false }
    try {
      await this.#services.callKernel('saveState', { state })
      this.warned = false
      return { failed: false }
    } catch (error) {
      return { failed: true, error }
    }
  }

  /**
   * Saves now; a failure, or a save still unanswered after `saveAnswerLimit`, is
   * shown once until a save succeeds again (a late answer that is a success
   * counts). Answers false when the save failed or is still under way.
   */
  async flush(state: SessionSnapshot): Promise<boolean> {
    const outcome = await this.#withinTime(this.#send(state), saveAnswerLimit)
    if (outcome && !outcome.failed) return true
    if (!this.warned) {
      this.warned = true
      const { translate } = this.#services
      const message = outcome ? errorText(outcome.error) : translate('sessionSaveLate')
      await this.#services.alertDialog(translate('sessionNotSaved'), message)
    }
    return false
  }

  /**
   * Saves before the window closes. A failure is always shown here, even after an
   * earlier warning, since closing now would lose the unsaved session: the user
   * closes anyway or cancels. A save still under way after `saveAnswerLimit` is
   * asked about too, and that question goes away, closing the window, once the
   * save is done. Answers whether the window may close.
   */
  async flushBeforeClose(state: SessionSnapshot): Promise<boolean> {
    const saving = this.#send(state)
    const outcome = await this.#withinTime(saving, saveAnswerLimit)
    if (outcome && !outcome.failed) return true
    if (outcome) this.warned = true
    // A late save that ends well takes the question down; one that fails leaves it.
    const saved = outcome ? undefined : saving.then((late) => (late.failed ? new Promise(() => {}) : undefined))
    const { translate } = this.#services
    const answer = await this.#services.showDialog(
      {
        title: translate('sessionNotSaved'),
        message: outcome ? errorText(outcome.error) : translate('sessionSaveLate'),
        buttons: [
          { id: 'close', label: translate('close'), danger: true },
          { id: 'cancel', label: translate('cancel') },
        ],
      },
      saved,
    )
    // A question taken down unanswered (id "") was taken down by the finished save.
    return answer.id === 'close' || answer.id === ''
  }
}

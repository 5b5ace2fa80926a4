// Stand-ins for the page's engine, window and dialogs, shared by the workspace
// tests. Timers go through the global (fake) timers; frames run when a test says so.
import type { DialogRequest, DialogResult } from '../shell/dialogs.svelte'
import { entryText, translate } from '../shell/i18n.svelte'
import type { PathKind } from '../shell/native'
import { applySettings, editorFontDefaults, settingsDefaults, type Settings } from '../shell/settings.svelte'
import type { Clock } from './clock'
import { Environment } from './environment.svelte'
import { Sequence } from './sequence'
import type { RunEvent, TabServices } from './tab.svelte'
import { Workspace, type WorkspaceServices } from './workspace.svelte'

export const loadTime = 1_700_000_000_000

const englishTexts: Record<string, string> = {
  untitled: 'Untitled',
  expired: '[expired: run again]',
}

export function fakeTranslate(key: string, args?: Record<string, string | number>): string {
  return englishTexts[key] ?? (args ? `${key} ${JSON.stringify(args)}` : key)
}

/** A clock whose frames run only when `runFrames` is called. */
export function fakeClock(): Clock & { runFrames(): void; framesWaiting(): number } {
  const frames = new Map<number, () => void>()
  let lastFrame = 0
  return {
    now: () => Date.now(),
    setTimeout: (callback, ms) => setTimeout(callback, ms),
    clearTimeout: (handle) => clearTimeout(handle),
    requestFrame(callback) {
      frames.set(++lastFrame, callback)
      return lastFrame
    },
    cancelFrame: (handle) => void frames.delete(handle),
    runFrames() {
      const due = [...frames.values()]
      frames.clear()
      for (const callback of due) callback()
    },
    framesWaiting: () => frames.size,
  }
}

/** Records every line sent to the engine; a send fails while `failing` is set. */
export function fakeEngine() {
  const sent: Record<string, unknown>[] = []
  const engine = {
    sent,
    failing: false,
    sendToKernel(message: object): Promise<void> {
      sent.push(message as Record<string, unknown>)
      return engine.failing ? Promise.reject(new Error('the engine is not running')) : Promise.resolve()
    },
    ops: (op: string) => sent.filter((message) => message.op === op),
  }
  return engine
}

let uuids = 0

export function fakeTabServices(overrides: Partial<TabServices> = {}) {
  const engine = fakeEngine()
  const clock = fakeClock()
  const services = {
    sendToKernel: engine.sendToKernel,
    settings: { autoRun: true, typescript: true },
    runOptions: () => ({ expressionResults: true }),
    languageTag: () => 'en',
    translate: fakeTranslate,
    environment: new Environment(),
    clock,
    randomUUID: () => `uuid-${++uuids}`,
    entrySeq: new Sequence(0),
    runSeq: new Sequence(loadTime),
    ...overrides,
  } satisfies TabServices
  return { services, engine, clock }
}

type Reply = string | DialogResult

/** Dialogs answered from a script of replies (button ids, or results with a value); alerts answer "ok". */
export function fakeDialogs() {
  const asked: { kind: 'dialog' | 'alert' | 'confirm'; title: string; message?: string; request?: DialogRequest }[] = []
  const replies: Reply[] = []
  const next = (fallback: string): DialogResult => {
    const reply = replies.shift() ?? fallback
    return typeof reply === 'string' ? { id: reply, value: '' } : reply
  }
  return {
    asked,
    replies,
    showDialog(request: DialogRequest): Promise<DialogResult> {
      asked.push({ kind: 'dialog', title: request.title, message: request.message, request })
      return Promise.resolve(next('cancel'))
    },
    alertDialog(title: string, message: string): Promise<DialogResult> {
      asked.push({ kind: 'alert', title, message })
      return Promise.resolve({ id: 'ok', value: '' })
    },
    confirmDialog(title: string, message: string): Promise<boolean> {
      asked.push({ kind: 'confirm', title, message })
      return Promise.resolve(next('cancel').id === 'yes')
    },
  }
}

type Handler = (params: Record<string, unknown>) => unknown

/** An engine answering requests from a table of handlers; a handler may throw or return a promise. */
export function fakeRequests(handlers: Record<string, Handler> = {}) {
  const calls: { method: string; params: Record<string, unknown> }[] = []
  const eventListeners: ((event: RunEvent) => void)[] = []
  const lossListeners: (() => void)[] = []
  return {
    handlers,
    calls,
    callKernel(method: string, params: object = {}): Promise<unknown> {
      calls.push({ method, params: params as Record<string, unknown> })
      const handler = handlers[method]
      if (!handler) return Promise.reject(new Error(`no handler for ${method}`))
      return Promise.resolve().then(() => handler(params as Record<string, unknown>))
    },
    onKernelEvent: (listener: (event: RunEvent) => void) => void eventListeners.push(listener),
    onKernelLost: (listener: () => void) => void lossListeners.push(listener),
    emit: (event: RunEvent) => eventListeners.forEach((listener) => listener(event)),
    lose: () => lossListeners.forEach((listener) => listener()),
    of: (method: string) => calls.filter((call) => call.method === method).map((call) => call.params),
  }
}

/** A workspace with fake engine, dialogs, pickers and storage, and the real catalogue. */
export function fakeWorkspace(handlers: Record<string, Handler> = {}) {
  const tabFakes = fakeTabServices()
  const requests = fakeRequests(handlers)
  const dialogs = fakeDialogs()
  const settings: Settings = { ...settingsDefaults }
  tabFakes.services.settings = settings
  const stored = new Map<string, string>()
  const picked: (string | null)[] = []
  const pickers: { kind: PathKind; defaultPath: string }[] = []
  const services: WorkspaceServices = {
    tab: tabFakes.services,
    callKernel: requests.callKernel,
    onKernelEvent: requests.onKernelEvent,
    onKernelLost: requests.onKernelLost,
    showDialog: dialogs.showDialog,
    alertDialog: dialogs.alertDialog,
    confirmDialog: dialogs.confirmDialog,
    pickPath(kind, defaultPath) {
      pickers.push({ kind, defaultPath })
      return Promise.resolve(picked.shift() ?? null)
    },
    translate,
    entryText,
    settings,
    applySettings: (record) => applySettings(record, settings),
    editorFontDefaults,
    storage: () => ({ getItem: (key: string) => stored.get(key) ?? null }),
    randomUUID: tabFakes.services.randomUUID,
    clock: tabFakes.clock,
  }
  const workspace = new Workspace(services)
  return {
    workspace,
    services,
    settings,
    requests,
    dialogs,
    stored,
    picked,
    pickers,
    engine: tabFakes.engine,
    clock: tabFakes.clock,
  }
}

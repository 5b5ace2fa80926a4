// Stand-ins for the page's engine, window and dialogs, shared by the workspace
// tests. Timers go through the global (fake) timers; frames run when a test says so.
import type { RunEvent, RunOptions, TabOperation } from '../../protocol/messages'
import type { DialogRequest, DialogResult } from '../shell/dialogs.svelte'
import type { CallKernel } from '../shell/engine-client'
import { entryText, translate } from '../shell/i18n.svelte'
import { vi } from 'vitest'
import type { CloseHook, PathKind } from '../shell/native'
import { applySettings, editorFontDefaults, settingsDefaults, type Settings } from '../shell/settings.svelte'
import type { Clock } from '../shell/clock'
import type { ChannelOwner, TabServices, WorkspaceServices } from '../workspace/model'
import type { PageModel } from '../workspace/context'
import { Environment } from '../workspace/environment.svelte'
import { PackageStore } from '../workspace/packages.svelte'
import { Sequence } from '../workspace/sequence'
import { Workspace } from '../workspace/workspace.svelte'
import { PageChannel } from '../results/webview/channel'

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

/** The page channels of tabs whose timers run on `clock`, as the page's own model makes them. */
export function pageChannels(clock: Clock) {
  return (owner: ChannelOwner) => new PageChannel(owner, clock)
}

/** Records every line sent to the engine; a send fails while `failing` is set. */
export function fakeEngine() {
  const sent: Record<string, unknown>[] = []
  const engine = {
    sent,
    failing: false,
    sendToKernel(message: TabOperation): Promise<void> {
      sent.push(message as unknown as Record<string, unknown>)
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
    settings: { autoRun: true, typescript: true, jsx: true },
    runOptions: () => ({ expressionResults: true }) as RunOptions,
    languageTag: () => 'en',
    translate: fakeTranslate,
    environment: new Environment(),
    clock,
    randomUUID: () => `uuid-${++uuids}`,
    entrySeq: new Sequence(0),
    runSeq: new Sequence(loadTime),
    pageChannel: pageChannels(clock),
    ...overrides,
  } satisfies TabServices
  return { services, engine, clock }
}

type Reply = string | DialogResult

/**
 * Dialogs answered from a script of replies (button ids, or results with a value);
 * alerts answer "ok". The reply "wait" leaves a dialog open until it is withdrawn.
 */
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
    showDialog(request: DialogRequest, withdrawn?: Promise<unknown>): Promise<DialogResult> {
      asked.push({ kind: 'dialog', title: request.title, message: request.message, request })
      const reply = next('cancel')
      if (reply.id !== 'wait') return Promise.resolve(reply)
      return new Promise((resolve) =>
        withdrawn?.then(
          () => resolve({ id: '', value: '' }),
          () => {},
        ),
      )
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

/**
 * A workspace with fake engine, dialogs, pickers and storage, and the real
 * catalogue; its settings are a fresh copy of the defaults unless given.
 */
export function fakeWorkspace(handlers: Record<string, Handler> = {}, settings: Settings = { ...settingsDefaults }) {
  const tabFakes = fakeTabServices()
  const requests = fakeRequests(handlers)
  const dialogs = fakeDialogs()
  tabFakes.services.settings = settings
  const stored = new Map<string, string>()
  const picked: (string | null)[] = []
  const pickers: { kind: PathKind; defaultPath: string }[] = []
  const services: WorkspaceServices = {
    tab: tabFakes.services,
    // The handlers answer whatever a test needs, typed or not.
    callKernel: requests.callKernel as CallKernel,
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
    restarted: null,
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

/**
 * The page model for mounting a component: this workspace, a package store over
 * its fake engine, a clipboard that takes every text, an engine that stays
 * online and a close guard that records its hook.
 */
export function fakePageModel(fakes: ReturnType<typeof fakeWorkspace>) {
  const guardClose = vi.fn<(hook: CloseHook) => void>()
  const copyText = vi.fn<(text: string) => Promise<boolean>>(() => Promise.resolve(true))
  const model: PageModel = {
    workspace: fakes.workspace,
    packageStore: new PackageStore(fakes.services.callKernel),
    callKernel: fakes.services.callKernel,
    copyText,
    onOffline: (listener) => listener(false),
    guardClose,
  }
  return { model, guardClose, copyText }
}

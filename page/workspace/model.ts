// The workspace's records and the services its parts are given. Everything in
// the workspace depends on this module and it on nothing of the workspace, so
// a tab, the files, the session and the workspace itself import each other in
// one direction only. Types only.
import type { PageReply, PageRequest, RunOptions, Runtime, RunEvent, TabOperation } from '../../protocol/messages'
import type { Clock } from '../shell/clock'
import type { CallKernel } from '../shell/engine-client'
import type { DialogRequest, DialogResult } from '../shell/dialogs.svelte'
import type { MessageKey, PlaceholderArgs } from '../shell/i18n.svelte'
import type { PageRestart } from '../shell/host'
import type { PathKind } from '../shell/native'
import type { Settings } from '../shell/settings.svelte'
import type { OutputEntry } from './values'

export type { Runtime, RunEvent } from '../../protocol/messages'
export type { CallKernel } from '../shell/engine-client'

/**
 * How the editor last showed a tab (cursor, selections, scroll), as the editor
 * writes it; the workspace only keeps it.
 */
export type EditorView = Record<string, unknown>

/** The plain record saved for a tab. */
export interface TabRecord {
  id: string
  code: string
  name: string
  filePath: string | null
  dirty: boolean
  mtime: number | null
  cwd: string | null
  runtime: Runtime
  /** Kept so that a page loaded again after its process ended shows the tab as it was. */
  editorView?: EditorView
}

export interface EnvVar {
  key: string
  value: string
}

export interface Snippet {
  id: string
  name: string
  description: string
  code: string
}

/** The saved session, version 2. */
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

/** Why a tab's code is kept from running by itself: what it may have taken down. */
export type HoldBackMessage = 'engineLost' | 'webViewHung' | 'webViewCrashed'

/** A page-wide counter: every use first adds 1 and then takes the value. */
export interface Counter {
  next(): number
  /** The value last taken (the start value before the first use). */
  readonly current: number
}

/** The environment variables every run gets, held for the workspace and read by each run. */
export interface RunEnvironment {
  rows: EnvVar[]
  /** The rows as one record for a run. */
  record(): Record<string, string>
}

/** What a tab needs from the rest of the page. */
export interface TabServices {
  sendToKernel(message: TabOperation): Promise<void>
  settings: Pick<Settings, 'autoRun' | 'typescript' | 'jsx'>
  runOptions(): RunOptions
  languageTag(): string
  translate(key: 'untitled' | 'expired'): string
  environment: RunEnvironment
  clock: Clock
  randomUUID(): string
  /** Ids of output entries, expansion references and the console's clear mark. */
  entrySeq: Counter
  /** Run ids: unique within a page load, each page load starting from its own clock reading. */
  runSeq: Counter
  /** The channel to the tab's browser run's page. */
  pageChannel(owner: ChannelOwner): TabChannel
}

type WithoutTab<E> = E extends unknown ? Omit<E, 'tab'> : never

/** A run event as a tab takes it: the workspace has already routed it by its `tab`. */
export type TabEvent = WithoutTab<RunEvent>

/** The element showing a browser run's page; only its window is used. */
export interface TabView {
  readonly contentWindow: { postMessage(message: unknown, targetOrigin: string): void } | null
}

/** A window message that arrived for a tab: its data is whatever the sender posted. */
export interface PageEvent {
  data: Record<string, unknown>
  source: unknown
  origin: string
}

/** What a tab's page channel reads of its tab, and how it tells the tab whether the page answers. */
export interface ChannelOwner {
  /** The address of the current browser run's page, or null. */
  readonly page: string | null
  readonly runId: number
  /** The page has not answered for too long (true), or has just answered a ping (false). */
  markStuck(stuck: boolean): void
}

/**
 * A tab's window-message channel to its browser run's page: it alone holds the
 * page's frame and when the page last answered, and it probes the page while a
 * frame is attached.
 */
export interface TabChannel {
  /** The frame showing the page, while one is attached. */
  readonly view: TabView | null
  /** When the frame's page last answered (ms since the epoch). */
  readonly answered: number
  /** Takes the frame that now shows the page and starts probing it; answers the function that lets it go. */
  attach(view: TabView): () => void
  post(message: PageRequest): void
  /** The reply in a message from the page, or null when the tab is not to take it. */
  accept(event: PageEvent): PageReply | null
}

/** What reading and writing files needs. */
export interface FileServices {
  callKernel: CallKernel
  pickPath(kind: PathKind, defaultPath: string): Promise<string | null>
  alertDialog(title: string, message: string): Promise<unknown>
  confirmDialog(title: string, message: string, yesLabel: string, danger?: boolean): Promise<boolean>
  translate(key: MessageKey, args?: PlaceholderArgs): string
  entryText(entry: OutputEntry): string | undefined
}

/** What loading and saving the session needs. */
export interface SessionServices {
  callKernel: CallKernel
  onKernelEvent(listener: (event: RunEvent) => void): unknown
  onKernelLost(listener: () => void): void
  alertDialog(title: string, message: string): Promise<unknown>
  /** `withdrawn`: when it resolves first, the dialog goes away unanswered, with the id "". */
  showDialog(request: DialogRequest, withdrawn?: Promise<unknown>): Promise<DialogResult>
  translate(key: MessageKey, args?: PlaceholderArgs): string
  settings: Settings
  applySettings(record: unknown): void
  editorFontDefaults: Readonly<Pick<Settings, 'font' | 'fontSize' | 'lineNumbers' | 'activeLine'>>
  /** The page's local storage; may be missing or throw. */
  storage(): Pick<Storage, 'getItem'> | null | undefined
  /** Why the host loaded the page again, if it did. */
  restarted: PageRestart
  randomUUID(): string
  clock: Clock
}

/** Everything the workspace is given; its tabs get `tab`. */
export interface WorkspaceServices extends FileServices, SessionServices {
  tab: TabServices
  settings: Settings
}

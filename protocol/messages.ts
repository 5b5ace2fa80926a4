// Every message that crosses a program boundary, in one place: the page and the
// engine speak one JSON object per line (operations carry `op`, events carry
// `ev`); the engine and its run processes speak over the child's IPC channel
// (messages carry `t`); the page and a browser run's page in the web view frame
// speak by window messages marked with `pimzel`. Types only: the page imports
// them with `import type`, the engine through JSDoc, so nothing here runs.

/** A catalogue message: `id` is a catalogue key, `args` fill its placeholders. */
export interface MessageRecord {
  id: string
  args?: Record<string, string | number>
}

/**
 * A value as a tagged tree. `t` says which other fields matter: `v` for strings,
 * functions, errors, "other" and scalars; `cls` for functions; `id`, `label` and
 * `kind` for handles; `label`, `kind`, `items` and `more` for nodes.
 */
export interface ValueNode {
  t: string
  v?: string
  cls?: boolean
  id?: unknown
  label?: string
  kind?: string
  items?: ValueItem[]
  more?: number
}

/** One item of a node: a property (`k`), a map entry (`mk`) or a list element. */
export interface ValueItem {
  k?: string
  mk?: ValueNode
  v: ValueNode
}

export type Runtime = 'node' | 'browser'

/** The run options, in the order the page sends them. */
export interface RunOptions {
  expressionResults: boolean
  showUndefined: boolean
  loopProtection: boolean
  magicComments: boolean
  typescript: boolean
  jsx: boolean
}

// ---------------------------------------------------------------------------
// Requests: `rpc` lines and their one answer each.

/** One package as the engine describes it. */
export interface PackageInfo {
  name: string
  version?: string
  description?: string
}

/** A type declaration file of an installed package. */
export interface TypeFile {
  filePath: string
  content: string
}

/** The engine's log: its text (maybe only the end, then `cut`) and where it lies. */
export interface LogRecord {
  text: string
  cut: boolean
  path: string
}

export interface AboutRecord {
  node: string
  bundled: boolean
  npm?: string
  system: string
  data: string
}

/** A file as read: the path as the engine names it, its text and modification time. */
export interface FileText {
  path: string
  text: string
  mtime: number | null
}

/** A write: the path written and its new time, or `conflict` when the file changed on disk and nothing was written. */
export interface FileWritten {
  path: string
  mtime: number | null
  conflict?: boolean
}

type NoParams = Record<string, never>

/** Each request method with its parameters and the result the page relies on. */
export interface RequestMethods {
  /** The stored session (checked row by row by the page), or a false value when none is kept. */
  loadState: { params: NoParams; result: unknown }
  saveState: { params: { state: object }; result: unknown }
  readFile: { params: { path: string }; result: FileText }
  /** With `mtime` the write is checked against it; with `force` it is not; with neither it is an export. */
  writeFile: { params: { path: string; text: string; mtime?: number | null; force?: boolean }; result: FileWritten }
  directory: { params: { path: string }; result: string }
  packages: { params: NoParams; result: PackageInfo[] }
  installPackage: { params: { spec: string; scripts: boolean }; result: PackageInfo[] }
  removePackage: { params: { name: string }; result: PackageInfo[] }
  searchPackages: { params: { text: string }; result: PackageInfo[] }
  packageTypes: { params: { name: string }; result: TypeFile[] }
  fonts: { params: NoParams; result: string[] }
  readLog: { params: NoParams; result: LogRecord }
  clearLog: { params: NoParams; result: LogRecord }
  openLog: { params: NoParams; result: unknown }
  about: { params: NoParams; result: AboutRecord }
  licenses: { params: NoParams; result: string | null }
  report: { params: { text: string }; result: unknown }
}

export type RequestMethod = keyof RequestMethods
export type RequestParams<M extends RequestMethod> = RequestMethods[M]['params']
export type RequestResult<M extends RequestMethod> = RequestMethods[M]['result']

export interface RpcRequest<M extends RequestMethod = RequestMethod> {
  op: 'rpc'
  /** The page's random prefix, ":" and the request number. */
  ref: string
  method: M
  params: RequestParams<M>
}

/** The answer to `ref`: a success has no `error` field at all; any `error`, even "", is a failure. */
export interface RpcReply {
  ev: 'rpc'
  ref: string
  result?: unknown
  /** The failure's English text. */
  error?: unknown
  msg?: MessageRecord
}

// ---------------------------------------------------------------------------
// Operations of a tab and the run events that answer them.

export interface RunOperation {
  op: 'run'
  tab: string
  runId: number
  code: string
  opts: RunOptions
  runtime: Runtime
  /** The interface language's tag. */
  lang: string
  /** Left out when the tab has neither a chosen directory nor a file. */
  cwd?: string
  env: Record<string, string>
  /** The tab's file, by which the run's errors name the code; left out when it has none. */
  file?: string
  /** The tab's title, by which the run's errors name the code when the tab has no file. */
  title?: string
}

/** A tab's code as its next run will likely run it, sent while its edits pause: the engine compiles it ahead. */
export interface PrepareOperation {
  op: 'prepare'
  tab: string
  code: string
  opts: RunOptions
}

export interface StopOperation {
  op: 'stop'
  tab: string
}

export interface CloseOperation {
  op: 'close'
  tab: string
}

export interface ExpandOperation {
  op: 'expand'
  tab: string
  runId: number
  id: unknown
  ref: string
}

export type TabOperation = RunOperation | PrepareOperation | StopOperation | CloseOperation | ExpandOperation

/** A line from the page to the engine. */
export type PageLine = RpcRequest | TabOperation

/** What every run event carries: the run it belongs to. */
export interface RunTag {
  tab: string
  runId: number
}

/** The kinds of entry that go to the console beside the output pane. */
export type ConsoleKind = 'log' | 'warn' | 'error-log' | 'note'

/** The kinds the page names; any other kind is a result, named by whoever sends it. */
export type EntryKind = ConsoleKind | 'error' | (string & {})

/** One output entry's own fields, as the engine, a run process and a browser page send them. */
export interface EntryFields {
  line: number | null
  kind: EntryKind
  values?: ValueNode[]
  text?: string
  msg?: MessageRecord
  /** A package the code imports that is not installed. */
  missing?: string
}

export type EntryEvent = RunTag & EntryFields & { ev: 'entry' }
export type ClearEvent = RunTag & { ev: 'clear' }
/** The browser run's page address, ending with "/", the run id and "/". */
export type PageAddressEvent = RunTag & { ev: 'page'; url: string }
export type DoneEvent = RunTag & { ev: 'done' }
export type UnresponsiveEvent = RunTag & { ev: 'unresponsive' }
export type ResponsiveEvent = RunTag & { ev: 'responsive' }
/** The answer to `expand`; a missing or null `node` means the value is gone. */
export type ExpandedEvent = RunTag & { ev: 'expanded'; ref: string; node?: ValueNode | null }

export type RunEvent =
  EntryEvent | ClearEvent | PageAddressEvent | DoneEvent | UnresponsiveEvent | ResponsiveEvent | ExpandedEvent

/** Written by the host alone, when the engine's output has ended. */
export interface LostEvent {
  ev: 'lost'
}

/** A line the engine writes; the host adds `LostEvent` on the same channel. */
export type EngineLine = RpcReply | RunEvent

// ---------------------------------------------------------------------------
// The engine and a run process (its own channel, runner/lib/runs/channel.mjs).

/** The work of one run, compiled and instrumented by the engine. */
export interface RunJob {
  code: string
  opts: RunOptions
  cwd: string | null
  env: Record<string, string>
  packagesDir: string
  /** The code as errors about the modules it imports name it. */
  importer: string
}

/** As the run process reads them: a run's code travels raw after the rest of its message. */
export type ToRunProcess = ({ t: 'run' } & RunJob) | { t: 'expand'; id: unknown; ref: string }

export type FromRunProcess =
  | ({ t: 'entry' } & EntryFields)
  | { t: 'clear' }
  /** The process is alive; sent on a timer while the code runs. */
  | { t: 'beat' }
  | { t: 'expanded'; ref: string; node: ValueNode | null }
  /** The code is done; `fatal` when the process must go. */
  | { t: 'end'; fatal: boolean }
  /** The process exits by itself (process.exit), not by a signal. */
  | { t: 'exit' }
  /** The process has loaded its run-time and waits for its run. */
  | { t: 'ready' }

// ---------------------------------------------------------------------------
// The page and a browser run's page: window messages marked with `pimzel`.

/** The marker field of every window message of the page channel. */
export type PageMarker = 'pimzel'

/** A request to a browser run's page, without the marker. */
export type PageRequest = { op: 'ping' } | { op: 'expand'; id: unknown; ref: string }

/** What the page posts to a browser run's page. */
export type ToRunPage = { [marker in PageMarker]: true } & PageRequest

/** One output entry of a browser run's page: a page never names a missing package. */
export type PageEntry = Omit<EntryFields, 'missing'>

/** A message of a browser run's page, without the marker and the run tag. */
export type PageReply =
  | { ev: 'pong' }
  /** The entries made since the last message, in order. */
  | { ev: 'entries'; entries: PageEntry[] }
  | { ev: 'clear' }
  | { ev: 'expanded'; ref: string; node?: ValueNode | null }
  | { ev: 'done' }

/**
 * A reply as a browser run's page posts it: its entries as one JSON text, or
 * as the list when the page's code has made JSON unsafe.
 */
export type PostedReply = Exclude<PageReply, { ev: 'entries' }> | { ev: 'entries'; entries: string | PageEntry[] }

/** What a browser run's page posts to the page; the page checks every field before it trusts one. */
export type FromRunPage = { [marker in PageMarker]: true } & RunTag & PostedReply

// One editor tab, which is also one run context in the engine: it starts runs,
// turns their events into output entries, publishes them once per animation
// frame, fetches deeper levels of values on demand and reacts to the engine's
// loss. It reaches the engine only through the services it is given, and its
// browser run's page through its page channel.
import { SvelteSet } from 'svelte/reactivity'
import type {
  EntryEvent,
  ExpandOperation,
  PageRequest,
  RunOperation,
  RunOptions,
  ValueNode,
} from '../../protocol/messages'
import { GrowingFilter } from './growingFilter'
import { inConsole, type OutputEntry } from './values'
import type { TimerHandle } from '../shell/clock'
import type {
  EditorView,
  HoldBackMessage,
  PageEvent,
  Runtime,
  TabChannel,
  TabEvent,
  TabRecord,
  TabServices,
  TabView,
} from './model'

const autoRunDelay = 300
// The engine compiles the code once the edits have paused this long, so that
// the automatic run finds it ready.
const prepareDelay = 100

/** The part after the last "/" or "\". */
export function baseName(path: string): string {
  return path.slice(lastSeparator(path) + 1)
}

/** The part before the last "/" or "\"; "/" when that is empty. */
export function dirName(path: string): string {
  const at = lastSeparator(path)
  if (at < 0) return '.'
  return path.slice(0, at) || '/'
}

function lastSeparator(path: string): number {
  return Math.max(path.lastIndexOf('/'), path.lastIndexOf('\\'))
}

/** Whether the file name has an extension: a "." after its first character. */
function hasExtension(path: string): boolean {
  return baseName(path).lastIndexOf('.') > 0
}

/** JSX markup in the code: a closing tag, a fragment's end or a self-closing tag. */
const jsxMarkup = /<\/|\/>/

const characters = new Intl.Segmenter(undefined, { granularity: 'grapheme' })
const nameLength = 40

/** The first `count` characters as a reader counts them: an emoji or an accented letter is one, never cut. */
function firstCharacters(text: string, count: number): string {
  let end = 0
  let taken = 0
  for (const { index, segment } of characters.segment(text)) {
    if (taken === count) break
    end = index + segment.length
    taken += 1
  }
  return text.slice(0, end)
}

/** The first line that is not blank, trimmed and cut to 40 characters: a tab's or snippet's automatic name. */
export function firstFilledLine(code: string): string {
  // Asked at every key press: the lines after the first filled one are never looked at.
  for (let start = 0; ;) {
    const end = code.indexOf('\n', start)
    const line = code.slice(start, end < 0 ? code.length : end).trim()
    if (line !== '') return firstCharacters(line, nameLength)
    if (end < 0) return ''
    start = end + 1
  }
}

export class Tab {
  readonly id: string
  code = $state('')
  name = $state('')
  filePath = $state<string | null>(null)
  disk = $state<string | null>(null)
  mtime: number | null
  cwd = $state<string | null>(null)
  runtime = $state<Runtime>('node')
  page = $state<string | null>(null)
  entries = $state.raw<OutputEntry[]>([])
  clearedAt = $state(0)
  readonly opened = new SvelteSet<string>()
  #seen = new Map<string, number>()
  running = $state(false)
  #stuck = $state(false)
  scrollTop = $state(0)
  // Written by the editor as the cursor and the scroll move, and saved with the
  // session: a page loaded again after its process ended shows the tab as it was.
  editorView = $state.raw<EditorView | undefined>()
  #ran = false
  // The code may have taken down what ran it (the engine, or the web view with a
  // browser run's page): it runs again when the user edits or runs it, never by itself.
  #heldBack = false
  #runId = 0
  #pending: OutputEntry[] = []
  #fresh = false
  // What arrived waits to be published; a hidden tab publishes once shown.
  #due = false
  #shown = true
  #frame = 0
  #timer: TimerHandle | undefined
  #prepareTimer: TimerHandle | undefined
  #waiting = new Map<string, (node: ValueNode) => void>()
  #services: TabServices
  #channel: TabChannel

  // Counted again only for the entries a publish appended, not for every entry a flood printed so far.
  #consoleFilter = new GrowingFilter<OutputEntry>()
  #errorsFilter = new GrowingFilter<OutputEntry>()
  readonly console = $derived.by(() => {
    const clearedAt = this.clearedAt
    return this.#consoleFilter.of(this.entries, clearedAt, (entry) => entry.id > clearedAt && inConsole(entry.kind))
  })
  readonly errors = $derived.by(() => {
    const clearedAt = this.clearedAt
    return this.#errorsFilter.of(this.entries, clearedAt, (entry) => entry.id > clearedAt && entry.kind === 'error')
  })
  // Every error of the output, the cleared ones too: the entries of the editor's marks.
  #markedFilter = new GrowingFilter<OutputEntry>()
  readonly markedErrors = $derived(this.#markedFilter.of(this.entries, null, (entry) => entry.kind === 'error'))

  constructor(record: Partial<TabRecord>, services: TabServices) {
    this.#services = services
    const tab = this
    this.#channel = services.pageChannel({
      get page() {
        return tab.page
      },
      get runId() {
        return tab.#runId
      },
      markStuck: (stuck) => (this.#stuck = stuck),
    })
    this.id = record.id ?? services.randomUUID()
    this.code = record.code ?? ''
    this.name = record.name ?? ''
    this.filePath = record.filePath ?? null
    this.mtime = record.mtime ?? null
    this.cwd = record.cwd ?? null
    this.runtime = record.runtime === 'browser' ? 'browser' : 'node'
    this.editorView = record.editorView
  }

  /** Not responding: the run's process (as the engine says) or its page (as the page channel finds). */
  get stuck(): boolean {
    return this.#stuck
  }

  /** The frame showing the browser run's page, while the web view has one attached. */
  get view(): TabView | null {
    return this.#channel.view
  }

  /** When the browser run's page last answered (ms since the epoch). */
  get answered(): number {
    return this.#channel.answered
  }

  /** The web view's frame now shows this tab's page; answers the function to call when the frame goes. */
  attach(view: TabView): () => void {
    return this.#channel.attach(view)
  }

  get ran(): boolean {
    return this.#ran
  }

  /** Whether automatic runs skip this tab until its code is edited or run by hand. */
  get heldBack(): boolean {
    return this.#heldBack
  }

  get runId(): number {
    return this.#runId
  }

  /** A tab with a file whose text differs from the file's, or whose file text is unknown. */
  get dirty(): boolean {
    return this.filePath !== null && this.code !== this.disk
  }

  get title(): string {
    if (this.name) return this.name
    const automatic = this.filePath !== null ? baseName(this.filePath) : firstFilledLine(this.code)
    return automatic || this.#services.translate('untitled')
  }

  // A file name without an extension says nothing about the language, so the
  // tab keeps the one it had before it was saved under that name.
  get language(): 'TypeScript' | 'JavaScript' {
    const path = this.filePath
    const typescript =
      path !== null && hasExtension(path) ? /\.[cm]?tsx?$/i.test(path) : this.#services.settings.typescript
    return typescript ? 'TypeScript' : 'JavaScript'
  }

  /** The file extension of the tab's language, with an "x" when the code holds JSX that the settings accept. */
  get extension(): '.ts' | '.tsx' | '.js' | '.jsx' {
    const plain = this.language === 'TypeScript' ? '.ts' : '.js'
    return this.#services.settings.jsx && jsxMarkup.test(this.code) ? `${plain}x` : plain
  }

  get workdir(): string | null {
    if (this.cwd !== null) return this.cwd
    return this.filePath !== null ? dirName(this.filePath) : null
  }

  toJSON(): TabRecord {
    return {
      id: this.id,
      code: this.code,
      name: this.name,
      filePath: this.filePath,
      dirty: this.dirty,
      mtime: this.mtime,
      cwd: this.cwd,
      runtime: this.runtime,
      ...(this.editorView !== undefined ? { editorView: this.editorView } : {}),
    }
  }

  edit(text: string): void {
    if (text === this.code) return
    this.code = text
    this.#heldBack = false
    if (!this.#services.settings.autoRun) return
    this.#cancelTimer()
    this.#timer = this.#services.clock.setTimeout(() => {
      this.#timer = undefined
      this.run()
    }, autoRunDelay)
    this.#prepareTimer = this.#services.clock.setTimeout(() => {
      this.#prepareTimer = undefined
      this.#services
        .sendToKernel({ op: 'prepare', tab: this.id, code: this.code, opts: this.#runOptions() })
        .catch(() => {})
    }, prepareDelay)
  }

  /** The automatic run after a change of its settings, options or environment: with auto run on, unless held back. */
  autoRun(): void {
    if (this.#services.settings.autoRun && !this.#heldBack) this.run()
  }

  run(): void {
    this.#cancelTimer()
    this.#ran = true
    this.#heldBack = false
    const runId = (this.#runId = this.#services.runSeq.next())
    this.running = true
    this.#stuck = false
    this.#pending = []
    this.#fresh = true
    this.#seen.clear()
    this.#expireWaiting()
    if (this.runtime === 'node') this.page = null
    const workdir = this.workdir
    const message: RunOperation = {
      op: 'run',
      tab: this.id,
      runId,
      code: this.code,
      opts: this.#runOptions(),
      runtime: this.runtime,
      lang: this.#services.languageTag(),
      ...(workdir !== null ? { cwd: workdir } : {}),
      env: this.#services.environment.record(),
      ...(this.filePath !== null ? { file: this.filePath } : { title: this.title }),
    }
    // A send that fails after a newer run started must not mark that newer run as ended.
    this.#services.sendToKernel(message).catch(() => {
      if (this.#runId === runId) this.running = false
    })
  }

  /**
   * A browser run's page shares the window's process: a loop there stops the
   * whole window, the editor with it, and so the code could not even be mended.
   * Its loops are guarded whatever the setting.
   */
  #runOptions(): RunOptions {
    const options = this.#services.runOptions()
    return this.runtime === 'browser' ? { ...options, loopProtection: true } : options
  }

  stop(): void {
    this.page = null
    this.#cancelTimer()
    this.#services.sendToKernel({ op: 'stop', tab: this.id }).catch(() => {})
    this.running = false
    this.#stuck = false
  }

  clear(): void {
    this.entries = []
    this.#pending = []
    this.#due = false
  }

  /**
   * Whether the tab's output shows. A hidden tab keeps what arrives until it
   * shows, so that a flood in it costs no frames; shown, it publishes at once.
   */
  setShown(shown: boolean): void {
    this.#shown = shown
    if (shown) this.#publish()
  }

  clearConsole(): void {
    this.clearedAt = this.#services.entrySeq.current
  }

  setRuntime(runtime: Runtime): void {
    if (runtime === this.runtime) return
    this.stop()
    this.runtime = runtime
    this.clear()
    this.autoRun()
  }

  /** The children of the value handle `id`; never fails, answering the expired placeholder instead. */
  expand = (id: unknown): Promise<ValueNode> => {
    const ref = String(this.#services.entrySeq.next())
    return new Promise((resolve) => {
      this.#waiting.set(ref, resolve)
      if (this.runtime === 'browser') this.#expandInPage(id, ref)
      else this.#expandInEngine(id, ref)
    })
  }

  #expandInPage(id: unknown, ref: string): void {
    if (this.page !== null) this.post({ op: 'expand', id, ref })
    else this.#answer(ref, this.#expiredValue())
  }

  #expandInEngine(id: unknown, ref: string): void {
    const message: ExpandOperation = { op: 'expand', tab: this.id, runId: this.#runId, id, ref }
    this.#services.sendToKernel(message).catch(() => this.#answer(ref, this.#expiredValue()))
  }

  #answer(ref: string, node: ValueNode): void {
    const resolve = this.#waiting.get(ref)
    if (!resolve) return
    this.#waiting.delete(ref)
    resolve(node)
  }

  #expireWaiting(): void {
    const waiting = [...this.#waiting.values()]
    this.#waiting.clear()
    for (const resolve of waiting) resolve(this.#expiredValue())
  }

  #expiredValue(): ValueNode {
    return { t: 'other', v: this.#services.translate('expired') }
  }

  /** Sends the browser run's page a request (value expansion). */
  post(message: PageRequest): void {
    this.#channel.post(message)
  }

  receive(event: TabEvent): void {
    if (event.runId !== this.#runId) return
    switch (event.ev) {
      case 'entry':
        this.#pending.push(this.#entryOf(event))
        this.#schedule()
        break
      case 'clear':
        this.#pending = []
        this.#fresh = true
        this.#schedule()
        break
      case 'page':
        this.page = String(event.url)
        break
      case 'done':
        this.page = null
        this.running = false
        this.#stuck = false
        this.#schedule()
        break
      case 'unresponsive':
        this.#stuck = true
        break
      case 'responsive':
        this.#stuck = false
        break
      case 'expanded':
        this.#answer(String(event.ref), event.node ?? this.#expiredValue())
        break
    }
  }

  #entryOf(event: Omit<EntryEvent, 'tab'>): OutputEntry {
    const line = event.line ?? null
    const kind = String(event.kind)
    const entry: OutputEntry = { id: this.#services.entrySeq.next(), key: this.keyFor({ line, kind }), line, kind }
    if (event.values !== undefined) entry.values = event.values
    if (event.text !== undefined) entry.text = event.text
    if (event.msg !== undefined) entry.msg = event.msg
    if (event.missing !== undefined) entry.missing = event.missing
    return entry
  }

  /** A window message that names this tab; taken only when its page channel accepts it. */
  receivePage(event: PageEvent): void {
    const reply = this.#channel.accept(event)
    switch (reply?.ev) {
      case 'entries':
        for (const entry of reply.entries) this.receive({ ev: 'entry', ...entry, runId: this.#runId })
        break
      case 'clear':
      case 'expanded':
        this.receive({ ...reply, runId: this.#runId })
        break
      case 'done':
        // The page runs on in its frame: only the run's own end is marked.
        this.running = false
        this.#schedule()
        break
    }
  }

  lose(): void {
    if (!this.running || this.page?.endsWith(`/${this.#runId}/`)) return
    this.running = false
    this.#stuck = false
    this.holdBack({ key: 'lost', message: 'engineLost' })
  }

  /**
   * Keeps automatic runs away until the code is edited or run by hand; a `reason`
   * is told in an error entry (`key` is the entry's key, `message` its catalogue key).
   */
  holdBack(reason?: { key: string; message: HoldBackMessage }): void {
    this.#heldBack = true
    if (!reason) return
    const { key, message } = reason
    this.#pending.push({ id: this.#services.entrySeq.next(), key, line: null, kind: 'error', msg: { id: message } })
    this.#schedule()
  }

  dispose(): void {
    this.page = null
    this.#cancelTimer()
    if (this.#frame) this.#services.clock.cancelFrame(this.#frame)
    this.#frame = 0
    this.#services.sendToKernel({ op: 'close', tab: this.id }).catch(() => {})
    this.running = false
    this.#ran = false
    // Nobody is left to answer them, so the views get the placeholder instead of waiting forever.
    this.#expireWaiting()
  }

  /** The entry's line (or null) and kind, and how many entries of this run had them before. */
  keyFor(entry: { line: number | null; kind: string }): string {
    const prefix = `${entry.line === null ? 'null' : entry.line}:${entry.kind}`
    const count = this.#seen.get(prefix) ?? 0
    this.#seen.set(prefix, count + 1)
    return `${prefix}:${count}`
  }

  // However many events arrive between two frames, the views see one change.
  #schedule(): void {
    this.#due = true
    if (this.#frame || !this.#shown) return
    this.#frame = this.#services.clock.requestFrame(() => {
      this.#frame = 0
      this.#publish()
    })
  }

  #publish(): void {
    if (!this.#due) return
    this.entries = this.#fresh ? this.#pending : [...this.entries, ...this.#pending]
    this.#pending = []
    this.#fresh = false
    this.#due = false
  }

  #cancelTimer(): void {
    for (const timer of [this.#timer, this.#prepareTimer]) {
      if (timer !== undefined) this.#services.clock.clearTimeout(timer)
    }
    this.#timer = undefined
    this.#prepareTimer = undefined
  }
}

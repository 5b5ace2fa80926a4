// A tab's window-message channel to its browser run's page in the web view
// frame: requests go out to the frame's window, and a message from the page is
// trusted only once it comes from that window and the page's origin; its
// output only when it is of the tab's current run and in a shape the tab can
// take. The page's values are made well-formed as they arrive, so that nothing
// that reads an entry can fail on what a page posted. While a frame is
// attached, the channel probes its page: a ping every second, and a page that
// has sent nothing for more than 4 s is not responding.
import type { MessageRecord, PageEntry, PageReply, PageRequest } from '../../../protocol/messages'
import type { Clock, TimerHandle } from '../../shell/clock'
import { isRecord } from '../../shell/isRecord'
import type { ChannelOwner, PageEvent, TabChannel, TabView } from '../../workspace/model'
import { normaliseValue } from '../../workspace/normalise'

const pingPeriod = 1000
/** A tick this long after the previous one means our own timers were held up. */
const lateTick = 2.5 * pingPeriod
const stuckAfter = 4000

/**
 * The tab of `tabs` that a window message names, if any. Pages of browser runs
 * mark their messages with the field `pimzel` and name their tab; everything
 * else that reaches the window (other frames, the editor's own messages) is not ours.
 */
export function addressedTab<T extends { id: string }>(data: unknown, tabs: readonly T[]): T | undefined {
  if (typeof data !== 'object' || data === null) return undefined
  const { pimzel, tab } = data as Record<string, unknown>
  if (!pimzel || typeof tab !== 'string') return undefined
  return tabs.find((candidate) => candidate.id === tab)
}

/** A page's message record reduced to a text id and text or number arguments. */
export function sanitizeMessageRef(msg: unknown): MessageRecord | undefined {
  if (!isRecord(msg) || typeof msg.id !== 'string') return undefined
  const args = isRecord(msg.args)
    ? Object.fromEntries(
        Object.entries(msg.args).filter(([, value]) => typeof value === 'string' || typeof value === 'number'),
      )
    : {}
  return { id: msg.id, args: args as Record<string, string | number> }
}

/** A page entry's fields when they have the shape of one, else null. */
function pageEntry(data: unknown): PageEntry | null {
  if (!isRecord(data)) return null
  const { line, kind, text, values, msg } = data
  const lineOk = line === null || Number.isInteger(line)
  const content = typeof text === 'string' || Array.isArray(values) || (isRecord(msg) && typeof msg.id === 'string')
  if (typeof kind !== 'string' || !lineOk || !content) return null
  const entry: PageEntry = { line: line as number | null, kind }
  if (Array.isArray(values)) entry.values = values.map(normaliseValue)
  if (typeof text === 'string') entry.text = text
  const record = sanitizeMessageRef(msg)
  if (record) entry.msg = record
  return entry
}

function parsedJson(text: string): unknown {
  try {
    return JSON.parse(text)
  } catch {
    return null
  }
}

/** The reply a page message stands for, or null for a shape the tab does not take. */
function pageReply(data: Record<string, unknown>): PageReply | null {
  switch (data.ev) {
    case 'pong':
    case 'clear':
    case 'done':
      return { ev: data.ev }
    case 'entries': {
      const entries = typeof data.entries === 'string' ? parsedJson(data.entries) : data.entries
      if (!Array.isArray(entries)) return null
      return { ev: 'entries', entries: entries.map(pageEntry).filter((entry) => entry !== null) }
    }
    case 'expanded':
      return { ev: 'expanded', ref: String(data.ref), node: data.node == null ? null : normaliseValue(data.node) }
    default:
      return null
  }
}

export class PageChannel implements TabChannel {
  #view: TabView | null = null
  #answered = 0
  #owner: ChannelOwner
  #clock: Pick<Clock, 'now' | 'setTimeout' | 'clearTimeout'>

  constructor(owner: ChannelOwner, clock: Pick<Clock, 'now' | 'setTimeout' | 'clearTimeout'>) {
    this.#owner = owner
    this.#clock = clock
  }

  get view(): TabView | null {
    return this.#view
  }

  get answered(): number {
    return this.#answered
  }

  /** The page has 4 s from the attach for its first answer; the first verdict comes at the first tick. */
  attach(view: TabView): () => void {
    this.#view = view
    this.#answered = this.#clock.now()
    const stopProbe = this.#probe()
    return () => {
      stopProbe()
      if (this.#view === view) this.#view = null
    }
  }

  #probe(): () => void {
    let lastTick = this.#answered
    let timer: TimerHandle
    const tick = () => {
      const now = this.#clock.now()
      // A late tick gives a fresh 4 s: the delay was ours (a busy app page, a
      // suspended machine), not the page's.
      if (now - lastTick > lateTick) this.#answered = now
      lastTick = now
      this.#owner.markStuck(now - this.#answered > stuckAfter)
      this.post({ op: 'ping' })
      timer = this.#clock.setTimeout(tick, pingPeriod)
    }
    timer = this.#clock.setTimeout(tick, pingPeriod)
    return () => this.#clock.clearTimeout(timer)
  }

  /** Sends the page a request, marked as this channel's; nothing without a page or a frame window. */
  post(message: PageRequest): void {
    const target = this.#view?.contentWindow
    const page = this.#owner.page
    if (page === null || !target) return
    target.postMessage({ pimzel: true, ...message }, new URL(page).origin)
  }

  /**
   * The reply in a message from the page, or null when the message is not the
   * frame's page's, not of the current run or not of a shape the tab takes.
   * Every message of the frame's page counts as an answer, whatever its run and
   * shape: a re-run keeps the previous run's page in the frame until the new
   * page arrives, and that page goes on answering the pings.
   */
  accept(event: PageEvent): PageReply | null {
    const frameWindow = this.#view?.contentWindow
    const { page, runId } = this.#owner
    if (page === null || !frameWindow || event.source !== frameWindow) return null
    if (event.origin !== new URL(page).origin) return null
    this.#answered = this.#clock.now()
    if (event.data.ev === 'pong') this.#owner.markStuck(false)
    if (event.data.runId !== runId) return null
    return pageReply(event.data)
  }
}

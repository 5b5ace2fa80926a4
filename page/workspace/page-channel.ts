// A tab's window-message channel to its browser run's page in the web view
// frame: requests go out to the frame's window, and a message from the page is
// trusted only once it comes from that window, from the page's origin, for the
// tab's current run, in a shape the tab can take. The page's values are made
// well-formed as they arrive, so that nothing that reads an entry can fail on
// what a page posted.
import type { MessageRecord, PageReply, PageRequest } from '../../protocol/messages'
import { normaliseValue } from '../results/normalise'
import type { Clock, PageEvent, TabView } from './model'

/** What the channel reads of its tab. */
export interface ChannelOwner {
  /** The address of the current browser run's page, or null. */
  readonly page: string | null
  readonly runId: number
}

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value)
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

/** A page entry's fields when they have the shape of one, else null; a page never names a missing package. */
function pageEntry(data: Record<string, unknown>): PageReply | null {
  const { line, kind, text, values, msg } = data
  const lineOk = line === null || Number.isInteger(line)
  const content = typeof text === 'string' || Array.isArray(values) || (isRecord(msg) && typeof msg.id === 'string')
  if (typeof kind !== 'string' || !lineOk || !content) return null
  const entry: PageReply = { ev: 'entry', line: line as number | null, kind }
  if (Array.isArray(values)) entry.values = values.map(normaliseValue)
  if (typeof text === 'string') entry.text = text
  const record = sanitizeMessageRef(msg)
  if (record) entry.msg = record
  return entry
}

/** The reply a page message stands for, or null for a shape the tab does not take. */
function pageReply(data: Record<string, unknown>): PageReply | null {
  switch (data.ev) {
    case 'pong':
    case 'clear':
    case 'done':
      return { ev: data.ev }
    case 'entry':
      return pageEntry(data)
    case 'expanded':
      return { ev: 'expanded', ref: String(data.ref), node: data.node == null ? null : normaliseValue(data.node) }
    default:
      return null
  }
}

export class PageChannel {
  /** The frame showing the page; only its window is used. */
  view: TabView | null = null
  /** When the page last sent a message of the current run (ms since the epoch). */
  answered = 0
  #owner: ChannelOwner
  #clock: Pick<Clock, 'now'>

  constructor(owner: ChannelOwner, clock: Pick<Clock, 'now'>) {
    this.#owner = owner
    this.#clock = clock
  }

  /** Sends the page a request, marked as this channel's; nothing without a page or a frame window. */
  post(message: PageRequest): void {
    const target = this.view?.contentWindow
    const page = this.#owner.page
    if (page === null || !target) return
    target.postMessage({ pimzel: true, ...message }, new URL(page).origin)
  }

  /**
   * The reply in a message from the page, or null when the message is not the
   * current run page's or not of a shape the tab takes. Every message of the
   * current run's page counts as an answer, whatever its shape.
   */
  accept(event: PageEvent): PageReply | null {
    const frameWindow = this.view?.contentWindow
    const { page, runId } = this.#owner
    if (page === null || !frameWindow || event.source !== frameWindow) return null
    if (event.origin !== new URL(page).origin) return null
    if (event.data.runId !== runId) return null
    this.answered = this.#clock.now()
    return pageReply(event.data)
  }
}

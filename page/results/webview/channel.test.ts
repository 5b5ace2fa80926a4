import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { windowClock } from '../../shell/clock'
import { addressedTab, PageChannel, sanitizeMessageRef } from './channel'

const tabs = [{ id: 'a' }, { id: 'b' }]

describe('addressedTab', () => {
  it.each<[string, unknown, string | undefined]>([
    ['a marked message naming a tab', { pimzel: true, tab: 'b' }, 'b'],
    ['any true marker', { pimzel: 'yes', tab: 'a' }, 'a'],
    ['a marker of 1', { pimzel: 1, tab: 'a' }, 'a'],
    ['no marker', { tab: 'a' }, undefined],
    ['a false marker', { pimzel: false, tab: 'a' }, undefined],
    ['a marker of 0', { pimzel: 0, tab: 'a' }, undefined],
    ['a marker of NaN', { pimzel: NaN, tab: 'a' }, undefined],
    ['a null marker', { pimzel: null, tab: 'a' }, undefined],
    ['an empty text as marker', { pimzel: '', tab: 'a' }, undefined],
    ['an unknown tab', { pimzel: true, tab: 'c' }, undefined],
    ['no tab', { pimzel: true }, undefined],
    ['a tab that is not a text', { pimzel: true, tab: ['a'] }, undefined],
    ['a text', 'pimzel', undefined],
    ['a number', 5, undefined],
    ['null', null, undefined],
    ['undefined', undefined, undefined],
    ['a list', [{ pimzel: true, tab: 'a' }], undefined],
  ])('%s', (_, data, expected) => {
    expect(addressedTab(data, tabs)?.id).toBe(expected)
  })
})

describe('sanitizeMessageRef', () => {
  it('keeps a text id and drops whatever else is not a record', () => {
    expect(sanitizeMessageRef({ id: 'a', args: [1] })).toEqual({ id: 'a', args: {} })
    expect(sanitizeMessageRef({ id: 1 })).toBeUndefined()
    expect(sanitizeMessageRef(null)).toBeUndefined()
  })
})

const origin = 'http://127.0.0.1:4100'

/** A channel over a tab whose run `runId` shows its page in an attached frame. */
function attachedChannel() {
  const owner = { page: `${origin}/7/` as string | null, runId: 7, stuck: false, markStuck: vi.fn() }
  owner.markStuck.mockImplementation((stuck: boolean) => (owner.stuck = stuck))
  const pings: number[] = []
  const frameWindow = { postMessage: () => void pings.push(Date.now()) }
  const channel = new PageChannel(owner, windowClock)
  const detach = channel.attach({ contentWindow: frameWindow })
  /** A message from the frame's page, of the run `runId` (the tab's current one unless given). */
  const fromPage = (ev: string, runId = owner.runId, fields = {}) =>
    channel.accept({ data: { pimzel: true, ev, runId, ...fields }, source: frameWindow, origin })
  return { owner, channel, pings, detach, fromPage }
}

/** Holds the page's timers up for `ms`, as a long task on the app page does. */
function holdUp(ms: number): void {
  vi.setSystemTime(Date.now() + ms)
}

describe('the page channel’s probe', () => {
  beforeEach(() => vi.useFakeTimers())
  afterEach(() => vi.useRealTimers())

  it('pings every second from the attach on, and counts the attach as the first answer', () => {
    const start = Date.now()
    const { channel, pings } = attachedChannel()
    expect(channel.answered).toBe(start)
    vi.advanceTimersByTime(3000)
    expect(pings).toEqual([start + 1000, start + 2000, start + 3000])
  })

  it('marks a silent page stuck at the first tick more than 4 s after its attach', () => {
    const { owner } = attachedChannel()
    vi.advanceTimersByTime(4000)
    expect(owner.stuck).toBe(false)
    vi.advanceTimersByTime(1000)
    expect(owner.stuck).toBe(true)
  })

  it('clears stuck at once on a pong, and marks it again 4 s after the last answer', () => {
    const { owner, fromPage } = attachedChannel()
    vi.advanceTimersByTime(5000)
    expect(owner.stuck).toBe(true)
    vi.advanceTimersByTime(500)
    fromPage('pong')
    expect(owner.stuck).toBe(false)
    vi.advanceTimersByTime(4000)
    expect(owner.stuck).toBe(false)
    vi.advanceTimersByTime(1000)
    expect(owner.stuck).toBe(true)
  })

  it('counts any message of the frame’s page as an answer, but only a pong clears stuck at once', () => {
    const { owner, fromPage } = attachedChannel()
    vi.advanceTimersByTime(5000)
    fromPage('entries', owner.runId, { entries: [] })
    expect(owner.stuck).toBe(true)
    vi.advanceTimersByTime(1000)
    expect(owner.stuck).toBe(false)
  })

  it('keeps a page that answers every ping from being marked, however long it runs', () => {
    const { owner, fromPage } = attachedChannel()
    for (let second = 0; second < 30; second++) {
      vi.advanceTimersByTime(1000)
      // The verdict of the tick, before the page's answer to its ping.
      expect(owner.stuck).toBe(false)
      fromPage('pong')
    }
    expect(owner.markStuck).not.toHaveBeenCalledWith(true)
  })

  it('keeps the previous run’s page, which answers on, from being marked while a re-run is prepared', () => {
    const { owner, channel, fromPage } = attachedChannel()
    vi.advanceTimersByTime(1000)
    // The tab runs again: its new page comes only once the run's imports are bundled.
    owner.runId = 8
    for (let second = 0; second < 10; second++) {
      fromPage('pong', 7)
      vi.advanceTimersByTime(1000)
      expect(owner.stuck).toBe(false)
    }
    expect(channel.answered).toBe(Date.now() - 1000)
    // What the previous run's page says is still not the new run's.
    const batch = { entries: [{ line: 1, kind: 'log', text: 'x' }] }
    expect(fromPage('entries', 8, batch)).not.toBeNull()
    expect(fromPage('entries', 7, batch)).toBeNull()
    expect(fromPage('done', 7)).toBeNull()
  })

  it('gives a fresh 4 s after a tick that came more than 2.5 s late', () => {
    const { owner, channel } = attachedChannel()
    vi.advanceTimersByTime(1000)
    holdUp(6000)
    vi.advanceTimersByTime(1000)
    expect(owner.stuck).toBe(false)
    expect(channel.answered).toBe(Date.now())
    vi.advanceTimersByTime(4000)
    expect(owner.stuck).toBe(false)
    vi.advanceTimersByTime(1000)
    expect(owner.stuck).toBe(true)
  })

  it('counts a delay of 2.5 s or less against the page', () => {
    const { owner } = attachedChannel()
    vi.advanceTimersByTime(2000)
    holdUp(1500)
    // This tick comes 2.5 s after the one before and 4.5 s after the attach.
    vi.advanceTimersByTime(1000)
    expect(owner.stuck).toBe(true)
  })

  it('stops pinging and judging once its frame is let go, and forgets the frame', () => {
    const { owner, channel, pings, detach } = attachedChannel()
    vi.advanceTimersByTime(2000)
    detach()
    vi.advanceTimersByTime(10_000)
    expect(pings).toHaveLength(2)
    expect(owner.markStuck).not.toHaveBeenCalledWith(true)
    expect(channel.view).toBeNull()
  })
})

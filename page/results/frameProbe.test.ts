import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { probeFrame, type ProbedTab } from './frameProbe'

function probedTab() {
  const pings: number[] = []
  const tab: ProbedTab = {
    answered: 0,
    stuck: false,
    post: () => void pings.push(Date.now()),
  }
  // What the page channel does with any accepted message, and with a pong.
  const answer = () => {
    tab.answered = Date.now()
    tab.stuck = false
  }
  return { tab, pings, answer }
}

/** Holds the page's timers up for `ms`, as a long task on the app page does. */
function holdUp(ms: number): void {
  vi.setSystemTime(Date.now() + ms)
}

describe('probeFrame', () => {
  beforeEach(() => vi.useFakeTimers())
  afterEach(() => vi.useRealTimers())

  it('pings every second from the attach on, and counts the attach as the first answer', () => {
    const { tab, pings } = probedTab()
    const start = Date.now()
    probeFrame(tab)
    expect(tab.answered).toBe(start)
    vi.advanceTimersByTime(3000)
    expect(pings).toEqual([start + 1000, start + 2000, start + 3000])
  })

  it('marks a silent page stuck at the first tick more than 4 s after its attach', () => {
    const { tab } = probedTab()
    probeFrame(tab)
    vi.advanceTimersByTime(4000)
    expect(tab.stuck).toBe(false)
    vi.advanceTimersByTime(1000)
    expect(tab.stuck).toBe(true)
  })

  it('clears stuck at once on a pong, and marks it again 4 s after the last answer', () => {
    const { tab, answer } = probedTab()
    probeFrame(tab)
    vi.advanceTimersByTime(5000)
    expect(tab.stuck).toBe(true)
    vi.advanceTimersByTime(500)
    answer()
    expect(tab.stuck).toBe(false)
    vi.advanceTimersByTime(4000)
    expect(tab.stuck).toBe(false)
    vi.advanceTimersByTime(1000)
    expect(tab.stuck).toBe(true)
  })

  it('keeps a page that answers every ping from being marked, however long it runs', () => {
    const { tab, answer } = probedTab()
    probeFrame(tab)
    for (let second = 0; second < 30; second++) {
      vi.advanceTimersByTime(1000)
      answer()
      expect(tab.stuck).toBe(false)
    }
  })

  it('gives a fresh 4 s after a tick that came more than 2.5 s late', () => {
    const { tab } = probedTab()
    probeFrame(tab)
    vi.advanceTimersByTime(1000)
    holdUp(6000)
    vi.advanceTimersByTime(1000)
    expect(tab.stuck).toBe(false)
    const heldAt = tab.answered
    expect(heldAt).toBe(Date.now())
    vi.advanceTimersByTime(4000)
    expect(tab.stuck).toBe(false)
    vi.advanceTimersByTime(1000)
    expect(tab.stuck).toBe(true)
  })

  it('counts a delay of 2.5 s or less against the page', () => {
    const { tab } = probedTab()
    probeFrame(tab)
    vi.advanceTimersByTime(2000)
    holdUp(1500)
    // This tick comes 2.5 s after the one before and 4.5 s after the attach.
    vi.advanceTimersByTime(1000)
    expect(tab.stuck).toBe(true)
  })

  it('stops pinging once stopped', () => {
    const { tab, pings } = probedTab()
    const stop = probeFrame(tab)
    vi.advanceTimersByTime(2000)
    stop()
    vi.advanceTimersByTime(10_000)
    expect(pings).toHaveLength(2)
    expect(tab.stuck).toBe(false)
  })
})

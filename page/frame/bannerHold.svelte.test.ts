import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { BannerHold } from './bannerHold.svelte'

describe('BannerHold', () => {
  beforeEach(() => vi.useFakeTimers())
  afterEach(() => vi.useRealTimers())

  it('hides a tab for 10 s after Wait, without touching other tabs', () => {
    const hold = new BannerHold()
    hold.wait('a')
    expect([...hold.hidden]).toEqual(['a'])
    vi.advanceTimersByTime(5_000)
    hold.wait('b')
    vi.advanceTimersByTime(4_999)
    expect([...hold.hidden]).toEqual(['a', 'b'])
    vi.advanceTimersByTime(1)
    expect([...hold.hidden]).toEqual(['b'])
    vi.advanceTimersByTime(5_000)
    expect(hold.hidden.size).toBe(0)
  })

  it('starts a timer of its own for each press', () => {
    const hold = new BannerHold()
    hold.wait('a')
    vi.advanceTimersByTime(10_000)
    hold.wait('a')
    vi.advanceTimersByTime(9_999)
    expect(hold.hidden.has('a')).toBe(true)
    vi.advanceTimersByTime(1)
    expect(hold.hidden.has('a')).toBe(false)
  })

  it('cancels pending timers when disposed', () => {
    const hold = new BannerHold()
    hold.wait('a')
    hold.dispose()
    expect(vi.getTimerCount()).toBe(0)
  })
})

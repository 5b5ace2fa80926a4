// @vitest-environment happy-dom
import { flushSync } from 'svelte'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { SpinDelay, stopLook } from './runButtons.svelte'

describe('SpinDelay', () => {
  beforeEach(() => vi.useFakeTimers())
  afterEach(() => vi.useRealTimers())

  // The same effect the run controls hold: it reads the tab shown and its running flag.
  function follow(tabs: Record<string, { running: boolean }>, first: string) {
    const spin = new SpinDelay()
    const shown = $state({ id: first })
    const states = $state(tabs)
    const stop = $effect.root(() => {
      $effect(() => spin.follow(states[shown.id].running))
    })
    flushSync()
    const set = (change: () => void) => {
      change()
      flushSync()
    }
    return { spin, shown, states, stop, set }
  }

  it('never spins for a run that ends within 300 ms', () => {
    const { spin, states, stop, set } = follow({ a: { running: false } }, 'a')
    set(() => (states.a.running = true))
    vi.advanceTimersByTime(200)
    set(() => (states.a.running = false))
    vi.advanceTimersByTime(1_000)
    expect(spin.spinning).toBe(false)
    expect(vi.getTimerCount()).toBe(0)
    stop()
  })

  it('spins from 300 ms into a 1 s run until it ends', () => {
    const { spin, states, stop, set } = follow({ a: { running: true } }, 'a')
    vi.advanceTimersByTime(299)
    expect(spin.spinning).toBe(false)
    vi.advanceTimersByTime(1)
    expect(spin.spinning).toBe(true)
    vi.advanceTimersByTime(700)
    set(() => (states.a.running = false))
    expect(spin.spinning).toBe(false)
    stop()
  })

  it('starts the delay over when another running tab is shown', () => {
    const { spin, shown, stop, set } = follow(
      { a: { running: true }, b: { running: true }, c: { running: false } },
      'a',
    )
    vi.advanceTimersByTime(500)
    expect(spin.spinning).toBe(true)
    set(() => (shown.id = 'b'))
    expect(spin.spinning).toBe(false)
    vi.advanceTimersByTime(299)
    expect(spin.spinning).toBe(false)
    vi.advanceTimersByTime(1)
    expect(spin.spinning).toBe(true)
    set(() => (shown.id = 'c'))
    expect([spin.spinning, vi.getTimerCount()]).toEqual([false, 0])
    stop()
  })

  it('cancels its timer when the controls go away', () => {
    const { stop } = follow({ a: { running: true } }, 'a')
    stop()
    expect(vi.getTimerCount()).toBe(0)
  })
})

describe('stopLook', () => {
  const page = 'http://127.0.0.1:5000/3/'
  it.each`
    state                                 | spinning | shown   | stuck    | off      | live     | red      | title
    ${'idle'}                             | ${false} | ${null} | ${false} | ${true}  | ${false} | ${false} | ${'nothingToStop'}
    ${'running, first 300 ms'}            | ${false} | ${null} | ${false} | ${true}  | ${false} | ${false} | ${'nothingToStop'}
    ${'running'}                          | ${true}  | ${null} | ${false} | ${false} | ${true}  | ${false} | ${'stopTitle'}
    ${'finished, page shown'}             | ${false} | ${page} | ${false} | ${false} | ${false} | ${false} | ${'stopTitle'}
    ${'stuck, page shown'}                | ${false} | ${page} | ${true}  | ${false} | ${false} | ${true}  | ${'stopTitle'}
    ${'stuck and running'}                | ${true}  | ${null} | ${true}  | ${false} | ${false} | ${true}  | ${'stopTitle'}
    ${'stuck, just switched to (300 ms)'} | ${false} | ${null} | ${true}  | ${false} | ${false} | ${true}  | ${'stopTitle'}
  `('$state', ({ spinning, shown, stuck, off, live, red, title }) => {
    expect(stopLook(spinning, shown, stuck)).toEqual({ off, live, stuck: red, title })
  })
})

// @vitest-environment happy-dom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { flushSync, mount, unmount } from 'svelte'
import RunControls from './RunControls.svelte'
import type { Tab } from '../workspace/tab.svelte'

let mounted: ReturnType<typeof mount> | undefined

function draw() {
  const target = document.createElement('div')
  document.body.append(target)
  const tab = $state({ running: false, stuck: false, page: null as string | null, run: vi.fn(), stop: vi.fn() })
  mounted = mount(RunControls, { target, props: { tab: tab as unknown as Tab } })
  flushSync()
  const [run, stop] = target.querySelectorAll<HTMLElement>('button')
  const look = () => ({ run: run.getAttribute('aria-label'), stop: stop.className.replace(/ ?svelte-\S+/, '') })
  return { tab, run, stop, look }
}

beforeEach(() => vi.useFakeTimers())
afterEach(() => {
  if (mounted) unmount(mounted)
  mounted = undefined
  document.body.replaceChildren()
  vi.useRealTimers()
})

describe('RunControls', () => {
  it('spins and fills Stop only once a run has gone on for 300 ms', () => {
    const { tab, look } = draw()
    expect(look()).toEqual({ run: 'Run (Ctrl+Enter)', stop: 'ctl stop off' })
    tab.running = true
    flushSync()
    vi.advanceTimersByTime(299)
    flushSync()
    expect(look()).toEqual({ run: 'Run (Ctrl+Enter)', stop: 'ctl stop off' })
    vi.advanceTimersByTime(1)
    flushSync()
    expect(look()).toEqual({ run: 'Running. Click to run again (Ctrl+Enter)', stop: 'ctl stop live' })
    tab.stuck = true
    flushSync()
    expect(look().stop).toBe('ctl stop stuck')
  })

  it('runs and stops the tab from either button, even while Stop looks off', () => {
    const { tab, run, stop } = draw()
    run.click()
    stop.click()
    expect([tab.run.mock.calls.length, tab.stop.mock.calls.length]).toEqual([1, 1])
    expect([stop.getAttribute('aria-disabled'), stop.title]).toEqual(['true', 'Nothing to stop'])
  })
})

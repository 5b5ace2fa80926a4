import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { FocusGuard } from './focusGuard'

const frame = { tagName: 'IFRAME' } as Element
const field = { tagName: 'INPUT' } as Element

describe('FocusGuard', () => {
  beforeEach(() => vi.useFakeTimers())
  afterEach(() => vi.useRealTimers())

  it.each([
    {
      when: 'a page takes the focus soon after attach',
      after: 1499,
      pointerInside: false,
      focused: frame,
      steals: true,
    },
    { when: 'the pointer is over the page (a click)', after: 100, pointerInside: true, focused: frame, steals: false },
    { when: 'the page takes it 1.5 s after attach', after: 1500, pointerInside: false, focused: frame, steals: false },
    { when: 'the focus went to no frame', after: 100, pointerInside: false, focused: field, steals: false },
    { when: 'the focus left the document', after: 100, pointerInside: false, focused: null, steals: false },
  ])('$when: steals $steals', ({ after, pointerInside, focused, steals }) => {
    const steal = vi.fn()
    const guard = new FocusGuard(steal, { focused: () => focused })
    guard.attached()
    guard.pointerInside = pointerInside
    vi.advanceTimersByTime(after)
    guard.blurred()
    expect(steal).not.toHaveBeenCalled()
    vi.advanceTimersByTime(0)
    expect(steal).toHaveBeenCalledTimes(steals ? 1 : 0)
  })

  it('looks at the focus only after the blur is over', () => {
    const steal = vi.fn()
    let focused: Element | null = null
    const guard = new FocusGuard(steal, { focused: () => focused })
    guard.attached()
    guard.blurred()
    focused = frame
    vi.advanceTimersByTime(0)
    expect(steal).toHaveBeenCalledTimes(1)
  })

  it('counts from the latest attach', () => {
    const steal = vi.fn()
    const guard = new FocusGuard(steal, { focused: () => frame })
    guard.attached()
    vi.advanceTimersByTime(5000)
    guard.blurred()
    vi.advanceTimersByTime(0)
    expect(steal).not.toHaveBeenCalled()
    guard.attached()
    guard.blurred()
    vi.advanceTimersByTime(0)
    expect(steal).toHaveBeenCalledTimes(1)
  })
})

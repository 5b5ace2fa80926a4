// @vitest-environment happy-dom
import { describe, expect, it, vi } from 'vitest'
import { flushSync, mount, unmount } from 'svelte'
import Harness from '../test/ContainedHarness.test.svelte'

describe('Contained', () => {
  it('reports a failing view, keeps the rest, and draws the view again when renewed', () => {
    const target = document.createElement('div')
    const onerror = vi.fn()
    const props = $state({ fail: true, onerror })
    const component = mount(Harness, { target, props })
    const shown = () => target.textContent!.replace(/\s+/g, ' ').trim()
    flushSync()
    expect(shown()).toBe('before after')
    expect(onerror).toHaveBeenCalledWith(expect.objectContaining({ message: 'bad value' }))
    props.fail = false
    flushSync()
    expect(shown()).toBe('before fine after')
    unmount(component)
  })
})

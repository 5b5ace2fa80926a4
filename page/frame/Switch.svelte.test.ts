// @vitest-environment happy-dom
import { describe, expect, it, vi } from 'vitest'
import { flushSync, mount, unmount } from 'svelte'
import Switch from './Switch.svelte'

function mountSwitch(checked: boolean, onchange: (on: boolean) => void) {
  const target = document.createElement('div')
  const props = $state({ checked, text: 'Web', label: 'Run on the Web', onchange })
  const component = mount(Switch, { target, props })
  flushSync()
  const button = target.querySelector('button')!
  const shown = () => ({
    aria: button.getAttribute('aria-checked'),
    marked: [...button.querySelectorAll('.checked')].length,
  })
  return { props, button, shown, unmount: () => unmount(component) }
}

describe('Switch', () => {
  it('shows its text, label and state', () => {
    const { button, shown, unmount } = mountSwitch(true, () => {})
    expect([
      button.getAttribute('role'),
      button.getAttribute('aria-label'),
      button.title,
      button.textContent!.trim(),
    ]).toEqual(['switch', 'Run on the Web', 'Run on the Web', 'Web'])
    expect(shown()).toEqual({ aria: 'true', marked: 2 })
    unmount()
  })

  it('reports the opposite state on a click and shows it only when the owner passes it back', () => {
    const onchange = vi.fn()
    const { props, button, shown, unmount } = mountSwitch(false, onchange)
    button.click()
    flushSync()
    expect(onchange).toHaveBeenCalledWith(true)
    expect(shown()).toEqual({ aria: 'false', marked: 0 })
    props.checked = true
    flushSync()
    expect(shown()).toEqual({ aria: 'true', marked: 2 })
    button.click()
    expect(onchange).toHaveBeenLastCalledWith(false)
    unmount()
  })
})

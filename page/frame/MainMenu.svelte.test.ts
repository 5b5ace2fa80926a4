// @vitest-environment happy-dom
import { afterEach, describe, expect, it, vi } from 'vitest'
import { flushSync, mount, unmount } from 'svelte'
import MainMenu from './MainMenu.svelte'
import type { MenuGroup, MenuRow } from './menu'

let cleanup: (() => void) | undefined

afterEach(() => {
  cleanup?.()
  cleanup = undefined
})

function fakeRow(label: string, fields: Partial<MenuRow> = {}): MenuRow {
  return { label, do: vi.fn(), ...fields }
}

function open() {
  let stopped = $state(true)
  const groups: MenuGroup[] = [
    {
      label: 'File',
      rows: [fakeRow('New'), fakeRow('Reopen', { off: () => true }), null, fakeRow('Open', { key: 'Ctrl+O' })],
    },
    { label: 'Action', rows: [fakeRow('Run'), fakeRow('Stop', { off: () => stopped, on: () => !stopped })] },
  ]
  const close = vi.fn()
  const target = document.createElement('div')
  document.body.append(target)
  const component = mount(MainMenu, { target, props: { groups, left: 68, top: 8, close } })
  flushSync()
  cleanup = () => {
    unmount(component)
    flushSync()
    target.remove()
    cleanup = undefined
  }
  const label = (button: Element | null) => button?.querySelector('.text')?.textContent
  const focused = () => label(document.activeElement)
  const rows = () => [...target.querySelectorAll<HTMLButtonElement>('.sub button')]
  const row = (text: string) => rows().find((button) => label(button) === text)!
  const press = (key: string) => {
    const event = new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true })
    document.activeElement!.dispatchEvent(event)
    flushSync()
    return event.defaultPrevented
  }
  return {
    groups,
    close,
    label,
    target,
    focused,
    rows,
    row,
    press,
    setStopped: (value: boolean) => {
      stopped = value
      flushSync()
    },
  }
}

describe('MainMenu', () => {
  it('opens at its corner with the focus on the first group and its rows shown', () => {
    const menu = open()
    const wrap = menu.target.querySelector<HTMLElement>('.wrap')!
    expect([wrap.style.left, wrap.style.top]).toEqual(['68px', '8px'])
    expect(menu.focused()).toBe('File')
    expect(menu.rows().map(menu.label)).toEqual(['New', 'Reopen', 'Open'])
    expect(menu.rows().map((button) => button.querySelector('kbd')?.textContent)).toEqual(['', '', 'Ctrl+O'])
    expect(menu.target.querySelectorAll('.sub hr')).toHaveLength(1)
    expect(menu.row('Reopen').disabled).toBe(true)
  })

  it('walks the groups with wrap-around, showing each group’s rows at once', () => {
    const menu = open()
    expect(menu.press('ArrowDown')).toBe(true)
    expect(menu.focused()).toBe('Action')
    expect(menu.rows().map(menu.label)).toEqual(['Run', 'Stop'])
    menu.press('ArrowDown')
    expect(menu.focused()).toBe('File')
    menu.press('ArrowUp')
    expect(menu.focused()).toBe('Action')
  })

  it('enters the rows with ArrowRight, skips disabled rows, wraps, and goes back with ArrowLeft', () => {
    const menu = open()
    menu.press('ArrowRight')
    expect(menu.focused()).toBe('New')
    menu.press('ArrowDown')
    expect(menu.focused()).toBe('Open')
    menu.press('ArrowDown')
    expect(menu.focused()).toBe('New')
    menu.press('ArrowUp')
    expect(menu.focused()).toBe('Open')
    expect(menu.press('ArrowRight')).toBe(false)
    expect(menu.focused()).toBe('Open')
    menu.press('ArrowLeft')
    expect(menu.focused()).toBe('File')
  })

  it('lets other keys go on', () => {
    const menu = open()
    expect(menu.press('a')).toBe(false)
    expect(menu.close).not.toHaveBeenCalled()
  })

  it('closes on Escape and through the shade', () => {
    const menu = open()
    menu.press('Escape')
    menu.target.querySelector<HTMLButtonElement>('.shade')!.click()
    expect(menu.close).toHaveBeenCalledTimes(2)
  })

  it('closes before it runs a clicked row', () => {
    const menu = open()
    const order: string[] = []
    menu.close.mockImplementation(() => order.push('close'))
    vi.mocked(menu.groups[0].rows[0]!.do).mockImplementation(() => order.push('do'))
    menu.row('New').click()
    expect(order).toEqual(['close', 'do'])
  })

  it('asks rows for their state while open: enabled and checked follow it', () => {
    const menu = open()
    menu.press('ArrowDown')
    expect(menu.row('Stop').disabled).toBe(true)
    expect(menu.row('Stop').querySelector('[role=img]')).toBeNull()
    menu.setStopped(false)
    expect(menu.row('Stop').disabled).toBe(false)
    expect(menu.row('Stop').querySelector('[role=img]')).not.toBeNull()
  })

  it('makes a group current when the pointer moves onto it', () => {
    const menu = open()
    const action = menu.target.querySelector<HTMLButtonElement>('[data-group="1"]')!
    action.dispatchEvent(new PointerEvent('pointerenter'))
    flushSync()
    expect(action.getAttribute('aria-expanded')).toBe('true')
    expect(menu.label(menu.rows()[0])).toBe('Run')
  })

  it('gives the focus back when it closes, unless the chosen row moved it', () => {
    const editor = document.createElement('textarea')
    const other = document.createElement('input')
    document.body.append(editor, other)
    editor.focus()
    open()
    expect(document.activeElement).not.toBe(editor)
    cleanup!()
    expect(document.activeElement).toBe(editor)

    open()
    other.focus()
    cleanup!()
    expect(document.activeElement).toBe(other)
    editor.remove()
    other.remove()
  })
})

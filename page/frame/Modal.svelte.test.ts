// @vitest-environment happy-dom
import { afterEach, describe, expect, it, vi } from 'vitest'
import { createRawSnippet, flushSync, mount, unmount } from 'svelte'
import DialogHost from './DialogHost.svelte'
import Modal from './Modal.svelte'
import { dialogQueue, showDialog } from '../shell/dialogs.svelte'

let cleanups: (() => void)[] = []

afterEach(() => {
  for (const cleanup of cleanups.splice(0)) cleanup()
  for (const entry of dialogQueue.list) entry.done({ id: 'cancel', value: '' })
  flushSync()
})

const content = createRawSnippet(() => ({ render: () => '<div><input class="inside"><button>Last</button></div>' }))

/** A panel in the document (focus needs an attached tree), with a control of the page outside it. */
function mountModal(props: { width?: number } = {}) {
  const outside = document.createElement('button')
  const target = document.createElement('div')
  document.body.append(outside, target)
  const close = vi.fn()
  const component = mount(Modal, { target, props: { title: 'Packages', close, children: content, ...props } })
  flushSync()
  cleanups.push(() => {
    unmount(component)
    target.remove()
    outside.remove()
  })
  const box = target.querySelector<HTMLElement>('[role=dialog]')!
  return { target, outside, close, box }
}

function mountQuestions() {
  const target = document.createElement('div')
  document.body.append(target)
  const component = mount(DialogHost, { target, props: { onidle() {} } })
  cleanups.push(() => {
    unmount(component)
    target.remove()
  })
}

function keydown(target: EventTarget, key: string, init: KeyboardEventInit = {}): KeyboardEvent {
  const event = new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true, ...init })
  target.dispatchEvent(event)
  flushSync()
  return event
}

describe('Modal', () => {
  it('builds the box with its title, width and content, and focuses it', () => {
    const { box } = mountModal()
    expect(box.parentElement!.classList.contains('veil')).toBe(true)
    expect([box.getAttribute('aria-modal'), box.getAttribute('tabindex'), box.getAttribute('aria-label')]).toEqual([
      'true',
      '-1',
      'Packages',
    ])
    expect(box.style.width).toBe('620px')
    expect(box.querySelector('.bar b')!.textContent).toBe('Packages')
    expect(box.querySelector('input.inside')).not.toBeNull()
    expect(document.activeElement).toBe(box)
  })

  it('takes the width it is given', () => {
    expect(mountModal({ width: 480 }).box.style.width).toBe('480px')
  })

  it('asks to close by its close button and by Escape, and never removes itself', () => {
    const { box, close } = mountModal()
    box.querySelector<HTMLButtonElement>('.bar button')!.click()
    expect(close).toHaveBeenCalledTimes(1)
    const escape = keydown(document.body, 'Escape')
    expect(close).toHaveBeenCalledTimes(2)
    expect(escape.defaultPrevented).toBe(true)
    expect(box.isConnected).toBe(true)
  })

  it('leaves Escape alone while an input method composes text', () => {
    const { box, close } = mountModal()
    const escape = keydown(box.querySelector('input')!, 'Escape', { isComposing: true })
    expect(close).not.toHaveBeenCalled()
    expect(escape.defaultPrevented).toBe(false)
  })

  it('lets a question shown over it take the first Escape, and closes on the second', async () => {
    mountQuestions()
    const { close, box } = mountModal()
    const answer = showDialog({ title: 'Remove?', buttons: [{ id: 'yes', label: 'Yes' }] })
    flushSync()
    const question = document.querySelector<HTMLElement>('.veil.top [role=dialog]')!
    expect(document.activeElement?.textContent).toBe('Yes')
    keydown(document.activeElement!, 'Escape')
    await expect(answer).resolves.toEqual({ id: 'cancel', value: '' })
    expect(close).not.toHaveBeenCalled()
    expect(question.isConnected).toBe(false)
    keydown(box, 'Escape')
    expect(close).toHaveBeenCalledTimes(1)
  })

  it('takes the focus back when it moves to the page outside, but not from a question', () => {
    mountQuestions()
    const { box, outside } = mountModal()
    box.querySelector<HTMLInputElement>('input')!.focus()
    outside.focus()
    expect(document.activeElement).toBe(box)

    void showDialog({ title: 'Sure?', buttons: [{ id: 'ok', label: 'OK' }] })
    flushSync()
    expect(document.activeElement?.textContent).toBe('OK')
  })

  it('keeps keys inside except Ctrl chords, which reach the window', () => {
    const { box } = mountModal()
    const seen = vi.fn()
    window.addEventListener('keydown', seen)
    cleanups.push(() => window.removeEventListener('keydown', seen))
    keydown(box.querySelector('input')!, 'a')
    keydown(box.querySelector('input')!, 'o', { ctrlKey: true })
    expect(seen.mock.calls.map(([event]) => event.key)).toEqual(['o'])
  })
})

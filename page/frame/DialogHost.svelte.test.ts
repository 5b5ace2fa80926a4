// @vitest-environment happy-dom
import { afterEach, describe, expect, it, vi } from 'vitest'
import { flushSync, mount, unmount } from 'svelte'
import DialogHost from './DialogHost.svelte'
import { dialogQueue, showDialog, type DialogButton, type DialogRequest } from '../shell/dialogs.svelte'

let cleanups: (() => void)[] = []

afterEach(() => {
  for (const cleanup of cleanups.splice(0)) cleanup()
  for (const entry of dialogQueue.list) entry.done({ id: 'cancel', value: '' })
})

/** Mounts the host in the document (focus needs an attached tree), with a button outside it. */
function mountHost() {
  const outside = document.createElement('button')
  const target = document.createElement('div')
  document.body.append(outside, target)
  const onidle = vi.fn()
  const component = mount(DialogHost, { target, props: { onidle } })
  flushSync()
  cleanups.push(() => {
    unmount(component)
    target.remove()
    outside.remove()
  })
  const box = () => target.querySelector<HTMLElement>('[role=dialog]')
  const field = () => target.querySelector<HTMLInputElement>('input')
  const buttons = () => [...target.querySelectorAll<HTMLButtonElement>('.row button')]
  return { target, outside, onidle, box, field, buttons }
}

function ask(request: DialogRequest) {
  const answer = showDialog(request)
  flushSync()
  return answer
}

function type(field: HTMLInputElement, text: string): void {
  field.value = text
  field.dispatchEvent(new Event('input', { bubbles: true }))
  flushSync()
}

function press(element: Element, key: string, init: KeyboardEventInit = {}): void {
  element.dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true, ...init }))
  flushSync()
}

const ok: DialogButton = { id: 'ok', label: 'OK' }
const cancel: DialogButton = { id: 'cancel', label: 'Cancel' }

describe('DialogHost', () => {
  it('shows nothing for an empty queue and calls onidle after mounting and each time the queue empties', async () => {
    const host = mountHost()
    expect(host.target.innerHTML).not.toContain('veil')
    expect(host.onidle).toHaveBeenCalledTimes(1)

    const answer = ask({ title: 'Saved?', buttons: [ok] })
    expect(host.target.querySelector('.veil.top')).not.toBeNull()
    expect(host.onidle).toHaveBeenCalledTimes(1)
    host.buttons()[0].click()
    flushSync()
    await expect(answer).resolves.toEqual({ id: 'ok', value: '' })
    expect(host.box()).toBeNull()
    expect(host.onidle).toHaveBeenCalledTimes(2)
  })

  it('builds the box from the request: heading, message only when non-empty, field only when input is given', () => {
    const host = mountHost()
    void ask({
      title: 'Rename',
      message: 'first line\nsecond line',
      input: 'old name',
      buttons: [{ id: 'go', label: 'Go', primary: true }, { id: 'drop', label: 'Drop', danger: true }, cancel],
    })
    const box = host.box()!
    expect([box.getAttribute('aria-modal'), box.getAttribute('tabindex'), box.getAttribute('aria-label')]).toEqual([
      'true',
      '-1',
      'Rename',
    ])
    expect(box.querySelector('h2')!.textContent).toBe('Rename')
    expect(box.querySelector('p')!.textContent).toBe('first line\nsecond line')
    expect([
      host.field()!.value,
      host.field()!.getAttribute('aria-label'),
      host.field()!.getAttribute('spellcheck'),
    ]).toEqual(['old name', 'Rename', 'false'])
    expect(
      host.buttons().map((button) => [button.textContent, button.className.replace(/\s*svelte-\w+/g, '')]),
    ).toEqual([
      ['Go', 'btn primary'],
      ['Drop', 'btn danger'],
      ['Cancel', 'btn'],
    ])

    host.buttons()[2].click()
    flushSync()
    void ask({ title: 'Plain', message: '', buttons: [ok] })
    expect(host.box()!.querySelector('p')).toBeNull()
    expect(host.field()).toBeNull()
  })

  it.each([
    { when: 'an empty input', request: { input: '', buttons: [ok] }, focused: 'field' },
    { when: 'the first primary button', request: { buttons: [cancel, { ...ok, primary: true }] }, focused: 'OK' },
    { when: 'the first button', request: { buttons: [ok, cancel] }, focused: 'OK' },
    {
      when: 'the danger button before a plain one',
      request: { buttons: [{ id: 'close', label: 'Close', danger: true }, cancel] },
      focused: 'Close',
    },
  ])('focuses $when', ({ request, focused }) => {
    const host = mountHost()
    void ask({ title: 'Question', ...request })
    const active = document.activeElement
    if (focused === 'field') {
      expect(active).toBe(host.field())
      expect(host.field()!.value).toBe('')
    } else {
      expect(host.field()).toBeNull()
      expect(active?.textContent).toBe(focused)
    }
  })

  it.each([
    {
      when: 'Enter in the field without a primary button',
      buttons: [cancel, ok],
      key: 'Enter',
      answer: { id: 'ok', value: 'typed' },
    },
    {
      when: 'Enter in the field with a primary button',
      buttons: [{ id: 'save', label: 'Save', primary: true }, cancel],
      key: 'Enter',
      answer: { id: 'save', value: 'typed' },
    },
    { when: 'Escape with text in the field', buttons: [ok], key: 'Escape', answer: { id: 'cancel', value: '' } },
  ])('answers $when', async ({ buttons, key, answer }) => {
    const host = mountHost()
    const seenOutside = vi.fn()
    host.target.addEventListener('keydown', seenOutside)
    const result = ask({ title: 'Name', input: 'start', buttons })
    type(host.field()!, 'typed')
    press(host.field()!, key)
    await expect(result).resolves.toEqual(answer)
    expect(seenOutside).not.toHaveBeenCalled()
  })

  it('answers a click with the button and the field text, and leaves keys of a composition alone', async () => {
    const host = mountHost()
    const result = ask({ title: 'Name', input: '', buttons: [{ id: 'save', label: 'Save', primary: true }, cancel] })
    type(host.field()!, 'mine')
    press(host.field()!, 'Enter', { isComposing: true })
    press(host.field()!, 'Escape', { isComposing: true })
    expect(host.box()).not.toBeNull()
    host.buttons()[1].click()
    await expect(result).resolves.toEqual({ id: 'cancel', value: 'mine' })
  })

  it('shows a series one at a time, each with its own field text, and then gives the focus back', async () => {
    const host = mountHost()
    host.outside.focus()
    const first = ask({ title: 'First', input: 'one', buttons: [ok] })
    const second = ask({ title: 'Second', input: 'two', buttons: [ok] })
    expect(host.box()!.getAttribute('aria-label')).toBe('First')
    type(host.field()!, 'changed')
    press(host.field()!, 'Enter')
    await expect(first).resolves.toEqual({ id: 'ok', value: 'changed' })

    expect(host.box()!.getAttribute('aria-label')).toBe('Second')
    expect(host.field()!.value).toBe('two')
    expect(document.activeElement).toBe(host.field())
    expect(host.onidle).toHaveBeenCalledTimes(1)
    press(host.box()!, 'Escape')
    await expect(second).resolves.toEqual({ id: 'cancel', value: '' })
    expect(document.activeElement).toBe(host.outside)
    expect(host.onidle).toHaveBeenCalledTimes(2)
  })
})

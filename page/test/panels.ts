// Mounts a panel dialog the way the root layout does: over a page model of
// fakes that shares the page's settings record, with a close that records its
// calls. Questions the panel asks wait in the real dialog queue.
import { flushSync, mount, unmount, type Component } from 'svelte'
import { vi } from 'vitest'
import { dialogQueue } from '../shell/dialogs.svelte'
import { settings, settingsDefaults } from '../shell/settings.svelte'
import { pageContext } from '../workspace/context'
import { fakePageModel, fakeWorkspace } from './fakes'

type Fakes = ReturnType<typeof fakeWorkspace>

interface PanelOptions {
  /** The fake engine's request handlers. */
  handlers?: Parameters<typeof fakeWorkspace>[0]
  /** Fills the workspace before the panel opens. */
  prepare?: (fakes: Fakes) => void
}

const cleanups: (() => void)[] = []

export function mountPanel<Props extends { close: () => void }>(
  component: Component<Props>,
  props: Omit<Props, 'close'>,
  { handlers = {}, prepare }: PanelOptions = {},
) {
  const fakes = fakeWorkspace(handlers, settings)
  prepare?.(fakes)
  const { model, copyText } = fakePageModel(fakes)
  const target = document.createElement('div')
  document.body.append(target)
  const close = vi.fn()
  const mounted = mount(component, {
    target,
    props: { ...props, close } as unknown as Props,
    context: pageContext(model),
  })
  flushSync()
  let gone = false
  const remove = () => {
    if (gone) return
    gone = true
    unmount(mounted)
    target.remove()
  }
  cleanups.push(remove)
  const all = <E extends Element = HTMLElement>(selector: string) => [...target.querySelectorAll<E>(selector)]
  return {
    ...fakes,
    model,
    copyText,
    target,
    close,
    /** Closes the panel, as the root layout does when `close` is called. */
    remove,
    one: <E extends Element = HTMLElement>(selector: string) => target.querySelector<E>(selector)!,
    all,
    texts: (selector: string) => all(selector).map((node) => node.textContent!.trim()),
  }
}

/** Unmounts every panel, cancels waiting questions and puts the settings back to their defaults. */
export function cleanUpPanels(): void {
  for (const cleanup of cleanups.splice(0)) cleanup()
  for (const entry of dialogQueue.list) entry.done({ id: 'cancel', value: '' })
  Object.assign(settings, settingsDefaults)
  flushSync()
}

/** Answers the oldest waiting question with the button `id`; gives its title and message. */
export function answerQuestion(id: string) {
  const [question] = dialogQueue.list
  if (!question) throw new Error('no question is waiting')
  question.done({ id, value: '' })
  return { title: question.title, message: question.message }
}

/** Types `value` into a field as a user would: an input event, then a change event when `commit`. */
export function typeInto(field: HTMLInputElement | HTMLTextAreaElement, value: string, commit = false): void {
  field.value = value
  field.dispatchEvent(new Event('input', { bubbles: true }))
  if (commit) field.dispatchEvent(new Event('change', { bubbles: true }))
  flushSync()
}

export function choose(select: HTMLSelectElement, value: string): void {
  for (const option of select.options) option.selected = option.value === value
  select.dispatchEvent(new Event('change', { bubbles: true }))
  flushSync()
}

export function click(element: HTMLElement): void {
  element.click()
  flushSync()
}

export function press(target: EventTarget, key: string): KeyboardEvent {
  const event = new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true })
  target.dispatchEvent(event)
  flushSync()
  return event
}

/** Lets the fake engine's answers (each a few promise turns away) arrive. */
export async function settle(): Promise<void> {
  for (let turn = 0; turn < 20; turn++) await Promise.resolve()
  flushSync()
}

// @vitest-environment happy-dom
import { afterEach, describe, expect, it, vi } from 'vitest'
import { flushSync, mount, unmount } from 'svelte'
import { SvelteSet } from 'svelte/reactivity'
import ValueTree from './ValueTree.svelte'
import { fitValue, valueText, type ValueNode } from '../workspace/values'

const n = (v: string): ValueNode => ({ t: 'number', v })
const list = (count: number, more = 0): ValueNode => ({
  t: 'node',
  kind: 'list',
  label: '',
  items: Array.from({ length: count }, (_, i) => ({ v: n(String(i)) })),
  more,
})
const handle: ValueNode = { t: 'handle', id: 'h1', kind: 'object', label: 'Cake ' }

let mounted: ReturnType<typeof mount> | undefined

function draw(props: Partial<Parameters<typeof ValueTree>[1]> & { node: ValueNode }) {
  const target = document.createElement('div')
  document.body.append(target)
  const opened = props.opened ?? new SvelteSet<string>()
  const expand = props.expand ?? vi.fn(() => new Promise<ValueNode>(() => {}))
  mounted = mount(ValueTree, { target, props: { path: 'p', opened, expand, ...props } })
  flushSync()
  return { target, opened, expand }
}

function deferred() {
  let resolve!: (node: ValueNode) => void
  const promise = new Promise<ValueNode>((r) => (resolve = r))
  return { promise, resolve }
}

afterEach(() => {
  if (mounted) unmount(mounted)
  mounted = undefined
  document.body.replaceChildren()
})

describe('ValueTree arrow', () => {
  it.each([
    { name: 'a node with items, not quiet', node: list(3), quiet: false, arrow: true },
    { name: 'a fully shown node, quiet', node: list(3), quiet: true, arrow: false },
    { name: 'a node cut by the budget, quiet', node: list(40), quiet: true, arrow: true },
    { name: 'a handle, quiet', node: handle, quiet: true, arrow: true },
    { name: 'an empty list', node: list(0), quiet: false, arrow: false },
    { name: 'a list with nothing sent but more', node: list(0, 3), quiet: false, arrow: true },
    { name: 'a number', node: n('1'), quiet: false, arrow: false },
  ])('$name: $arrow', ({ node, quiet, arrow }) => {
    const { target } = draw({ node, quiet })
    expect(target.querySelector('.v-arrow') !== null).toBe(arrow)
  })
})

describe('ValueTree drawing', () => {
  it('draws a console string bare at the top and quoted inside an opened list', () => {
    const text: ValueNode = { t: 'string', v: 'hi' }
    expect(draw({ node: text, raw: true }).target.textContent).toBe('hi')
    unmount(mounted!)
    const opened = new SvelteSet(['p'])
    const { target } = draw({ node: { t: 'node', kind: 'list', label: '', items: [{ v: text }] }, raw: true, opened })
    expect(target.querySelector('.v-kids')!.textContent).toBe("'hi'")
  })

  it('fits a keyed child to the budget less its indent and key', () => {
    const child = list(100)
    const node: ValueNode = { t: 'node', kind: 'object', label: '', items: [{ k: 'name', v: child }] }
    const { target } = draw({ node, cols: 60, opened: new SvelteSet(['p']) })
    const kid = target.querySelector('.v-kids > div')!
    expect(kid.textContent).toBe(`name: ${valueText(fitValue(child, 50))}`)
  })

  it('lists the sent items and a line for those not sent', () => {
    const { target } = draw({ node: list(2, 95), opened: new SvelteSet(['p']) })
    const lines = [...target.querySelector('.v-kids')!.children].map((kid) => kid.textContent)
    expect(lines).toEqual(['0', '1', '… 95 more'])
  })

  it('toggles its path in the shared open set', () => {
    const { target, opened } = draw({ node: list(2) })
    const arrow = target.querySelector<HTMLButtonElement>('.v-arrow')!
    expect(arrow.getAttribute('aria-label')).toBe('Expand result')
    arrow.click()
    flushSync()
    expect(opened.has('p')).toBe(true)
    expect(arrow.getAttribute('aria-expanded')).toBe('true')
    expect(arrow.getAttribute('aria-label')).toBe('Collapse result')
    arrow.click()
    flushSync()
    expect(opened.has('p')).toBe(false)
  })

  it('draws a malformed posted value instead of throwing', () => {
    const node = { t: 'node', kind: 'list', items: [null, { v: { t: 'node', items: 'x', more: 'y' } }, 7], more: -1 }
    const { target } = draw({ node: node as unknown as ValueNode, opened: new SvelteSet(['p']) })
    expect(target.querySelector('.v-kids')!.textContent).toBe('null{}7')
  })
})

describe('ValueTree fetching', () => {
  it('fetches a handle once when opened and shows its items when the answer comes', async () => {
    const answer = deferred()
    const expand = vi.fn(() => answer.promise)
    const { target, opened } = draw({ node: handle, expand })
    expect(expand).not.toHaveBeenCalled()
    opened.add('p')
    flushSync()
    expect(expand).toHaveBeenCalledWith('h1')
    expect(target.textContent).toBe('Cake {…}')
    answer.resolve({ t: 'node', kind: 'object', label: 'Cake ', items: [{ k: 'dish', v: { t: 'string', v: 'pie' } }] })
    await answer.promise
    flushSync()
    expect(target.querySelector('.v-kids')!.textContent).toBe("dish: 'pie'")
    opened.delete('p')
    flushSync()
    opened.add('p')
    flushSync()
    expect(expand).toHaveBeenCalledTimes(1)
  })

  it('drops the answer of a request made before closing and asks again on reopening', async () => {
    const first = deferred()
    const second = deferred()
    const expand = vi.fn().mockReturnValueOnce(first.promise).mockReturnValueOnce(second.promise)
    const { target, opened } = draw({ node: handle, expand, opened: new SvelteSet(['p']) })
    opened.delete('p')
    flushSync()
    opened.add('p')
    flushSync()
    expect(expand).toHaveBeenCalledTimes(2)
    first.resolve({ t: 'node', kind: 'list', label: '', items: [{ v: n('1') }] })
    await first.promise
    flushSync()
    expect(target.querySelector('.v-kids')).toBeNull()
    second.resolve({ t: 'node', kind: 'list', label: '', items: [{ v: n('2') }] })
    await second.promise
    flushSync()
    expect(target.querySelector('.v-kids')!.textContent).toBe('2')
  })

  it('loses its arrow when the answer is the expired placeholder, keeping its path open', async () => {
    const answer = deferred()
    const { target, opened } = draw({ node: handle, expand: () => answer.promise, opened: new SvelteSet(['p']) })
    answer.resolve({ t: 'other', v: '[expired: run again]' })
    await answer.promise
    flushSync()
    expect(target.querySelector('.v-arrow')).toBeNull()
    expect(target.textContent).toBe('[expired: run again]')
    expect(opened.has('p')).toBe(true)
  })
})

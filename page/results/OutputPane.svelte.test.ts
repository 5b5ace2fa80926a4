// @vitest-environment happy-dom
import { afterEach, describe, expect, it, vi } from 'vitest'
import { flushSync, mount, unmount } from 'svelte'
import { SvelteSet } from 'svelte/reactivity'
import OutputPane from './OutputPane.svelte'
import type { OutputEntry, ValueNode } from './values'
import { settings, settingsDefaults } from '../shell/settings.svelte'

const grid = (line: number) => (Math.max(1, line) - 1) * 24
let seq = 0
const entry = (line: number | null, kind: string, rest: Partial<OutputEntry> = {}): OutputEntry => ({
  id: ++seq,
  key: `${line}:${kind}:0`,
  line,
  kind,
  ...rest,
})
const num = (v: string) => ({ t: 'number', v })

let mounted: ReturnType<typeof mount> | undefined

function draw(entries: OutputEntry[], props: Record<string, unknown> = {}) {
  const target = document.createElement('div')
  document.body.append(target)
  const oninstall = vi.fn()
  const onscroll = vi.fn()
  // Reactive, so a test can hand the pane a longer list as the tab does every frame.
  const paneProps = $state({
    entries,
    lineTop: grid,
    lineHeight: 24,
    codeHeight: 480,
    version: 1,
    activeLine: 1,
    linked: false,
    follow: false,
    expand: () => new Promise<ValueNode>(() => {}),
    opened: new SvelteSet<string>(),
    scrollTop: 0,
    oninstall,
    onscroll,
    ...props,
  })
  mounted = mount(OutputPane, { target, props: paneProps })
  flushSync()
  const groups = [...target.querySelectorAll<HTMLElement>('.group')]
  return { target, groups, oninstall, onscroll, paneProps }
}

afterEach(() => {
  if (mounted) unmount(mounted)
  mounted = undefined
  document.body.replaceChildren()
  Object.assign(settings, settingsDefaults)
})

describe('OutputPane', () => {
  it('puts the entries of a line on one line, in line order, at their lines', () => {
    const { groups } = draw([
      entry(6, 'result', { values: [num('2')] }),
      entry(4, 'log', { values: [{ t: 'string', v: 'a' }] }),
      entry(4, 'log', { values: [{ t: 'string', v: 'b' }] }),
      entry(null, 'note', { text: 'done' }),
    ])
    expect(groups.map((group) => group.textContent)).toEqual(['a b', '2', 'done'])
    // No layout here, so every group measures 0 px: margins reach each line's top.
    expect(groups.map((group) => group.style.marginTop)).toEqual(['72px', '48px', ''])
  })

  it('without matchLines, shows the entries in arrival order with no margins', () => {
    settings.matchLines = false
    const { groups } = draw([entry(6, 'result', { values: [num('2')] }), entry(4, 'result', { values: [num('1')] })])
    expect(groups.map((group) => [group.textContent, group.style.marginTop])).toEqual([
      ['2', ''],
      ['1', ''],
    ])
  })

  it('keeps a long group one run of entries and keeps the elements already shown when more arrive', () => {
    const texts = (from: number, to: number) =>
      Array.from({ length: to - from }, (_, index) => entry(1, 'log', { text: `e${from + index}` }))
    const first = texts(0, 1200)
    const { target, paneProps } = draw(first)
    const shown = [...target.querySelectorAll('.entry')]
    paneProps.entries = [...first, ...texts(1200, 1500)]
    flushSync()
    const group = target.querySelector('.group')!
    expect(group.textContent).toBe(Array.from({ length: 1500 }, (_, index) => `e${index}`).join(' '))
    const now = [...group.querySelectorAll('.entry')]
    expect(now.slice(0, 1200).every((span, index) => span === shown[index])).toBe(true)
    // A block of entries never starts with the separating space, which would indent its first line.
    expect([...group.children].some((block) => block.textContent!.startsWith(' '))).toBe(false)
  })

  it('shows an error with its mark, label and message, the full text as title, and marks its group', () => {
    const { groups } = draw([entry(3, 'error', { text: 'TypeError: x is not a function' })])
    const span = groups[0].querySelector('.entry')!
    expect(groups[0].classList.contains('err')).toBe(true)
    expect(span.querySelector('svg')).not.toBeNull()
    expect(span.textContent).toBe('Errorx is not a function')
    expect(span.getAttribute('title')).toBe('TypeError: x is not a function')
  })

  it('offers to install a missing package after a text entry only', () => {
    const { groups, oninstall } = draw([
      entry(1, 'error', {
        text: "Cannot find package 'lodash'",
        missing: 'lodash',
      }),
      entry(2, 'result', { values: [num('1')], missing: 'other' }),
    ])
    const buttons = [...groups.flatMap((group) => [...group.querySelectorAll<HTMLButtonElement>('.get')])]
    expect(buttons.map((button) => button.textContent)).toEqual(['Install lodash'])
    buttons[0].click()
    expect(oninstall).toHaveBeenCalledWith('lodash')
  })

  it.each([
    {
      name: 'a line without output gets the band',
      active: 2,
      band: '36px',
      cur: [false],
    },
    {
      name: 'a line with output is highlighted itself',
      active: 1,
      band: null,
      cur: [true],
    },
  ])('$name', ({ active, band, cur }) => {
    const { target, groups } = draw([entry(1, 'result', { values: [num('1')] })], { activeLine: active })
    expect((target.querySelector('.band') as HTMLElement | null)?.style.top ?? null).toBe(band)
    expect(groups.map((group) => group.classList.contains('cur'))).toEqual(cur)
  })

  it('hangs the arrow of the first value of each group into the indentation, and only that one', () => {
    const list = {
      t: 'node',
      kind: 'list',
      label: '',
      items: [{ v: num('1') }],
    }
    const { groups } = draw([
      entry(1, 'result', { values: [list, list] }),
      entry(1, 'result', { values: [list] }),
      entry(3, 'result', { values: [list] }),
    ])
    const leads = groups.map((group) =>
      [...group.querySelectorAll('.v-arrow')].map((arrow) => arrow.classList.contains('lead')),
    )
    expect(leads).toEqual([[true, false, false], [true]])
  })

  it('shows console strings bare and results quoted', () => {
    const text = { t: 'string', v: 'hi' }
    const { groups } = draw([entry(1, 'log', { values: [text] }), entry(2, 'result', { values: [text] })])
    expect(groups.map((group) => group.textContent)).toEqual(['hi', "'hi'"])
  })

  it('reports a scroll of its own but not the echo of a position it was given', () => {
    const { target, onscroll } = draw([], { linked: true, scrollTop: 0 })
    const pane = target.querySelector<HTMLElement>('.output')!
    expect(pane.classList.contains('aligned')).toBe(true)
    pane.scrollTop = 50
    pane.dispatchEvent(new Event('scroll'))
    expect(onscroll).toHaveBeenCalledWith(50)
  })
})

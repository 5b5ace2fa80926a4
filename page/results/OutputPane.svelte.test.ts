// @vitest-environment happy-dom
import { afterEach, describe, expect, it, vi } from 'vitest'
import { flushSync, mount, unmount } from 'svelte'
import { SvelteSet } from 'svelte/reactivity'
import OutputPane from './OutputPane.svelte'
import type { OutputEntry, ValueNode } from '../workspace/values'
import { settings, settingsDefaults } from '../shell/settings.svelte'
import { widestColumns } from './columns'
import { wrappedLines } from './textHeight'
import { fakeLayout } from '../test/fakeLayout'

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

/** A stand-in for layout: every entry takes one 24 px line of its own, in a pane 240 px high. */
function linePerEntry() {
  const line = 24
  const heightOf = (element: HTMLElement): number => {
    if (element.classList.contains('gap')) return parseFloat(element.style.height)
    if (element.classList.contains('run')) return line * element.querySelectorAll('.entry').length
    if (element.classList.contains('group'))
      return [...element.children].reduce((sum, child) => sum + heightOf(child as HTMLElement), 0)
    return 0
  }
  const restore = fakeLayout({
    offsetHeight: heightOf,
    offsetTop: (element) =>
      element.classList.contains('entry') ? line * [...element.parentElement!.children].indexOf(element) : 0,
    clientHeight: (element) => (element.classList.contains('output') ? 240 : 0),
  })
  return { line, heightOf, restore }
}

/** Waits for the frames in which the pane draws what it has not drawn yet. */
async function settled(target: HTMLElement) {
  // What a scroll just changed is drawn before the pane can tell whether it is busy.
  flushSync()
  for (let frames = 0; target.querySelector('.output')!.hasAttribute('aria-busy'); frames++) {
    if (frames > 100) throw new Error('the pane kept drawing')
    await new Promise((resolve) => requestAnimationFrame(resolve))
    flushSync()
  }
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

  it('draws a long group as one run of entries over a few frames, keeping the elements shown when more arrive', async () => {
    const texts = (from: number, to: number) =>
      Array.from({ length: to - from }, (_, index) => entry(1, 'log', { text: `e${from + index}` }))
    const first = texts(0, 1200)
    const { target, paneProps } = draw(first)
    const pane = target.querySelector('.output')!
    // A flood is drawn a few hundred entries a frame; the pane says so meanwhile.
    expect(pane.getAttribute('aria-busy')).toBe('true')
    await settled(target)
    const shown = [...target.querySelectorAll('.entry')]
    expect(shown).toHaveLength(1200)
    paneProps.entries = [...first, ...texts(1200, 1500)]
    flushSync()
    await settled(target)
    const group = target.querySelector('.group')!
    expect(group.textContent).toBe(Array.from({ length: 1500 }, (_, index) => `e${index}`).join(' '))
    const now = [...group.querySelectorAll('.entry')]
    expect(now.slice(0, 1200).every((span, index) => span === shown[index])).toBe(true)
    // A block of entries never starts with the separating space, which would indent its first line.
    expect([...group.children].some((block) => block.textContent!.startsWith(' '))).toBe(false)
  })

  it('draws only the output near the viewport, and places an entry far below where its line puts it once scrolled to', async () => {
    const { line, heightOf, restore } = linePerEntry()
    try {
      const long = Array.from({ length: 300 }, (_, index) => entry(2, 'log', { text: `long ${index}` }))
      const { target } = draw([
        entry(1, 'log', { text: 'first' }),
        ...long,
        entry(4, 'log', { text: 'pushed' }),
        entry(500, 'log', { text: 'far' }),
      ])
      await settled(target)
      const pane = target.querySelector<HTMLElement>('.output')!
      const body = target.querySelector<HTMLElement>('.body')!
      // Top of each drawn group and entry, from what stands before it in the body.
      const tops = () => {
        const found = new Map<string, number>()
        let y = 0
        for (const block of body.children as HTMLCollectionOf<HTMLElement>) {
          if (!block.classList.contains('group')) {
            y += heightOf(block)
            continue
          }
          y += parseFloat(block.style.marginTop || '0')
          let inner = y
          for (const part of block.children as HTMLCollectionOf<HTMLElement>) {
            for (const [index, span] of [...part.querySelectorAll('.entry')].entries())
              found.set(span.textContent!, inner + index * line)
            inner += heightOf(part)
          }
          y += heightOf(block)
        }
        return found
      }
      expect(tops().has('far')).toBe(false)
      expect(target.querySelectorAll('.entry').length).toBeLessThan(200)

      pane.scrollTop = grid(500) - 100
      pane.dispatchEvent(new Event('scroll'))
      await settled(target)
      // Placement by the lines: line 500's group at its line, the long group's
      // end pushing the group of line 4 below it.
      expect(tops().get('far')).toBe(grid(500))
      expect(tops().has('long 0')).toBe(false)

      pane.scrollTop = grid(2) + 150 * line
      pane.dispatchEvent(new Event('scroll'))
      await settled(target)
      const middle = tops()
      expect(middle.get('long 150')).toBe(grid(2) + 150 * line)
      expect(middle.has('far')).toBe(false)

      pane.scrollTop = grid(2) + 280 * line
      pane.dispatchEvent(new Event('scroll'))
      await settled(target)
      expect(tops().get('pushed')).toBe(grid(2) + 300 * line)
    } finally {
      restore()
    }
  })

  it.each([
    ['console strings, bare with their line breaks', 'log', (text: string) => text],
    ['results, quoted on one line', 'result', (text: string) => `'${text.replace('\n', '\\n')}'`],
  ])('estimates the height of entries not drawn yet from their text as shown: %s', async (_, kind, shown) => {
    const { line, restore } = linePerEntry()
    try {
      const texts = Array.from({ length: 300 }, (_, index) => `entry ${index}\nnext line`)
      const { target } = draw(texts.map((v) => entry(1, kind, { values: [{ t: 'string', v }] })))
      await settled(target)
      const tail = target.querySelector<HTMLElement>('.group > .gap[data-end="300"]')!
      const start = Number(tail.dataset.start)
      expect(start).toBeGreaterThan(0)
      expect(parseFloat(tail.style.height)).toBe(wrappedLines(texts.slice(start).map(shown), widestColumns) * line)
    } finally {
      restore()
    }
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

  it.each([
    ['a console string', entry(1, 'log', { values: [{ t: 'string', v: 'a b' }] }), 'a b', '<span class="v-raw">'],
    ['a console text', entry(1, 'log', { text: 'plain' }), 'plain', null],
    ['a note', entry(1, 'note', { text: 'noted' }), 'noted', null],
    [
      'a logged object that fits',
      entry(1, 'log', { values: [{ t: 'node', kind: 'object', label: '', items: [{ k: 'i', v: num('1') }] }] }),
      '{ i: 1 }',
      '<span class="v-key">',
    ],
    [
      'an empty logged list',
      entry(1, 'log', { values: [{ t: 'node', kind: 'list', label: '', items: [] }] }),
      '[]',
      null,
    ],
  ])('draws %s as its text alone, with no arrow', (_, shown, text, inner) => {
    const { groups } = draw([shown])
    const drawn = groups[0].querySelector('.entry')!
    expect([...drawn.classList].filter((name) => !name.startsWith('svelte-'))).toEqual(['entry', `k-${shown.kind}`])
    expect(drawn.textContent).toBe(text)
    expect(groups[0].querySelector('.v-arrow')).toBeNull()
    if (inner) expect(drawn.innerHTML).toContain(inner)
  })

  it('keeps the arrow of a result that fits, and of a logged object too long for one line', () => {
    const small = { t: 'node', kind: 'object', label: '', items: [{ k: 'i', v: num('1') }] }
    const long = {
      t: 'node',
      kind: 'list',
      label: '',
      items: Array.from({ length: 40 }, (_, i) => ({ v: num(String(i)) })),
    }
    const { groups } = draw([entry(1, 'result', { values: [small] }), entry(2, 'log', { values: [long] })])
    expect(groups.map((group) => group.querySelectorAll('.v-arrow').length)).toEqual([1, 1])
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

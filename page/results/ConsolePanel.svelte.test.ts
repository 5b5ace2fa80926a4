// @vitest-environment happy-dom
import { afterEach, describe, expect, it, vi } from 'vitest'
import { flushSync, mount, unmount } from 'svelte'
import { SvelteSet } from 'svelte/reactivity'
import ConsolePanel from './ConsolePanel.svelte'
import type { ConsoleView } from './consoleRows'
import type { OutputEntry, ValueNode } from '../workspace/values'
import type { Tab } from '../workspace/tab.svelte'
import { fakeLayout } from '../test/fakeLayout'

let seq = 0
const entry = (line: number | null, kind: string, rest: Partial<OutputEntry> = {}): OutputEntry => ({
  id: ++seq,
  key: `${line}:${kind}:0`,
  line,
  kind,
  ...rest,
})

// What the panel reads of a tab: its two lists, and a clear that empties both.
function fakeTab(console: OutputEntry[], errors: OutputEntry[]) {
  const lists = $state({ console, errors })
  return {
    get console() {
      return lists.console
    },
    get errors() {
      return lists.errors
    },
    opened: new SvelteSet<string>(),
    expand: () => new Promise<ValueNode>(() => {}),
    clearConsole: vi.fn(() => Object.assign(lists, { console: [], errors: [] })),
  }
}

let mounted: ReturnType<typeof mount> | undefined

function draw(tab: ReturnType<typeof fakeTab>, view: ConsoleView = 'console') {
  const target = document.createElement('div')
  document.body.append(target)
  const goTo = vi.fn()
  const close = vi.fn()
  const props = $state({ tab: tab as unknown as Tab, goTo, close, view })
  mounted = mount(ConsolePanel, { target, props })
  flushSync()
  const texts = (selector: string) => [...target.querySelectorAll(selector)].map((node) => node.textContent)
  const click = (selector: string, index = 0) => {
    target.querySelectorAll<HTMLElement>(selector)[index].click()
    flushSync()
  }
  return { target, props, goTo, close, texts, click }
}

afterEach(() => {
  if (mounted) unmount(mounted)
  mounted = undefined
  document.body.replaceChildren()
})

describe('ConsolePanel', () => {
  const lines = () => [
    entry(1, 'log', { values: [{ t: 'string', v: 'hi' }] }),
    entry(2, 'warn', { values: [{ t: 'string', v: 'careful' }] }),
    entry(null, 'note', { text: 'Installed lodash' }),
    entry(3, 'error-log', { values: [{ t: 'string', v: 'bad' }] }),
  ]
  const errors = () => [
    entry(4, 'error', { text: 'TypeError: x is not a function' }),
    entry(null, 'error', { key: 'lost', msg: { id: 'engineLost' } }),
  ]

  it('lists console rows with their tags, bare strings and line links', () => {
    const { texts, target } = draw(fakeTab(lines(), errors()))
    expect(texts('.tag')).toEqual(['Log', 'Warning', 'Log', 'Error'])
    expect(texts('.text')).toEqual(['hi', 'careful', 'Installed lodash', 'bad'])
    expect(texts('.at')).toEqual(['line 1', 'line 2', 'line 3'])
    expect(texts('[role=tab]')).toEqual(['Console (4)', 'Errors (2)'])
    expect([...target.querySelectorAll('.row')].map((row) => row.className.replace(/ ?svelte-\S+/, ''))).toEqual([
      'row k-log',
      'row k-warn',
      'row k-note',
      'row k-error-log',
    ])
  })

  it('shows errors whole, with Go to line only for those with a line', () => {
    const { texts, click, goTo } = draw(fakeTab(lines(), errors()), 'errors')
    expect(texts('.text')).toEqual([
      'TypeError: x is not a function',
      'The engine stopped and interrupted this code. Run it again.',
    ])
    expect([texts('.at'), texts('.btn')]).toEqual([[], ['Go to line 4']])
    click('.btn')
    expect(goTo).toHaveBeenCalledWith(4)
  })

  it('moves to a line from its link and switches views from the tabs', () => {
    const { click, goTo, props, target } = draw(fakeTab(lines(), errors()))
    click('.at', 2)
    expect(goTo).toHaveBeenCalledWith(3)
    click('[role=tab]', 1)
    expect(props.view).toBe('errors')
    expect(target.querySelector('[aria-selected=true]')?.textContent).toBe('Errors (2)')
  })

  it('clears both lists and their counts, and says so in either view', () => {
    const tab = fakeTab(lines(), errors())
    const { click, texts, props } = draw(tab)
    click('.tool[aria-label="Clear console"]')
    expect(tab.clearConsole).toHaveBeenCalledOnce()
    expect([texts('[role=tab]'), texts('.none')]).toEqual([['Console', 'Errors'], ['Nothing in the console.']])
    props.view = 'errors'
    flushSync()
    expect(texts('.none')).toEqual(['No errors.'])
  })

  it('hides itself through close, naming the shortcut', () => {
    const { click, close, target } = draw(fakeTab([], []))
    expect(target.querySelector('.tool[aria-label="Hide console"]')?.getAttribute('title')).toBe(
      'Hide console (Ctrl+J)',
    )
    click('.tool[aria-label="Hide console"]')
    expect(close).toHaveBeenCalledOnce()
  })

  it('opens values under paths of its own, apart from the output pane', () => {
    // Too long for 72 columns, so its line hides something and it has an arrow.
    const items = Array.from({ length: 20 }, (_, i) => ({ k: `key${i}`, v: { t: 'number', v: String(i) } }))
    const tab = fakeTab([entry(1, 'log', { values: [{ t: 'node', kind: 'object', items }] })], [])
    const { target } = draw(tab)
    const open = () => target.querySelectorAll('.v-arrow.open').length
    tab.opened.add('1:log:0/0')
    flushSync()
    expect(open()).toBe(0)
    target.querySelector<HTMLElement>('.v-arrow')!.click()
    flushSync()
    expect([open(), [...tab.opened]]).toEqual([1, ['1:log:0/0', 'c/1:log:0/0']])
  })
})

describe('ConsolePanel with many rows', () => {
  const rowHeight = 20
  const heightOf = (element: HTMLElement): number =>
    element.classList.contains('gap')
      ? parseFloat(element.style.height)
      : element.classList.contains('item')
        ? rowHeight
        : 0
  // Every row one line, in a rows block 200 px high that stacks its children 4 px apart within 16 px of padding.
  function rowLayout() {
    return fakeLayout({
      offsetHeight: heightOf,
      clientHeight: (element) => (element.classList.contains('rows') ? 200 : 0),
      scrollHeight: (element) => {
        if (!element.classList.contains('rows')) return 0
        const stacked = [...element.children].filter((child) => child.matches('.item, .gap')) as HTMLElement[]
        return 32 + stacked.reduce((sum, child, index) => sum + heightOf(child) + (index > 0 ? 4 : 0), 0)
      },
    })
  }
  const flood = (count: number) =>
    Array.from({ length: count }, (_, index) => entry(1, 'log', { values: [{ t: 'string', v: `row ${index}` }] }))

  it('draws only the rows near its end, with gaps as high as the rest, and the first ones once scrolled back', async () => {
    const restore = rowLayout()
    try {
      const { target, texts } = draw(fakeTab(flood(5000), []))
      const rows = target.querySelector<HTMLElement>('.rows')!
      const drawn = texts('.text')
      expect(drawn.length).toBeLessThan(100)
      expect(drawn.at(-1)).toBe('row 4999')
      expect(rows.scrollHeight).toBe(32 + 5000 * rowHeight + 4999 * 4)
      expect(rows.scrollTop).toBe(rows.scrollHeight)
      rows.scrollTop = 0
      rows.dispatchEvent(new Event('scroll'))
      flushSync()
      expect(texts('.text').slice(0, 2)).toEqual(['row 0', 'row 1'])
      expect(rows.scrollHeight).toBe(32 + 5000 * rowHeight + 4999 * 4)
    } finally {
      restore()
    }
  })

  it('copies the rows it does not draw between those it does', () => {
    const restore = rowLayout()
    try {
      const { target } = draw(fakeTab(flood(5000), []))
      const rows = target.querySelector<HTMLElement>('.rows')!
      const scrollTo = (top: number) => {
        rows.scrollTop = top
        rows.dispatchEvent(new Event('scroll'))
        flushSync()
      }
      const textOf = (text: string) => {
        const walker = document.createTreeWalker(rows, NodeFilter.SHOW_TEXT)
        while (walker.nextNode()) if (walker.currentNode.nodeValue === text) return walker.currentNode
        throw new Error(`${text} is not drawn`)
      }
      const selection = document.getSelection()!
      scrollTo(0)
      selection.setBaseAndExtent(textOf('row 0'), 0, textOf('row 0'), 5)
      document.dispatchEvent(new Event('selectionchange'))
      flushSync()
      // Scrolled to the end, the selection's start stays drawn, far from the rows now drawn.
      scrollTo(rows.scrollHeight)
      selection.setBaseAndExtent(textOf('row 0'), 0, textOf('row 4999'), 8)
      document.dispatchEvent(new Event('selectionchange'))
      flushSync()
      const gap = rows.querySelector<HTMLElement>('.gap')!
      expect([gap.dataset.start, rows.querySelectorAll('.gap').length]).toEqual(['1', 1])
      const clipboardData = new DataTransfer()
      const copy = new ClipboardEvent('copy', { clipboardData, bubbles: true, cancelable: true })
      rows.querySelector('.text')!.dispatchEvent(copy)
      const undrawn = Array.from(
        { length: Number(gap.dataset.end) - 1 },
        (_, index) => `LOG\nrow ${index + 1}\nline 1\n`,
      )
      expect(copy.defaultPrevented).toBe(true)
      expect(clipboardData.getData('text/plain')).toContain(undrawn.join(''))
      expect(clipboardData.getData('text/plain').endsWith('row 4999')).toBe(true)
      // The selection is left as the user made it.
      expect([selection.anchorNode, selection.focusNode]).toEqual([textOf('row 0'), textOf('row 4999')])
    } finally {
      restore()
    }
  })
})

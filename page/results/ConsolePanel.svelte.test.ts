// @vitest-environment happy-dom
import { afterEach, describe, expect, it, vi } from 'vitest'
import { flushSync, mount, unmount } from 'svelte'
import { SvelteSet } from 'svelte/reactivity'
import ConsolePanel from './ConsolePanel.svelte'
import type { ConsoleView } from './consoleRows'
import type { OutputEntry, ValueNode } from '../workspace/values'
import type { Tab } from '../workspace/tab.svelte'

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

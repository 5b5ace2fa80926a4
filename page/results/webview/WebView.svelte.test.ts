// @vitest-environment happy-dom
import nodeConsole from 'node:console'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { flushSync, mount, unmount } from 'svelte'
import { fakePageModel, fakeTabServices, fakeWorkspace } from '../../test/fakes'
import { pageContext } from '../../workspace/context'
import { Tab } from '../../workspace/tab.svelte'
import WebView from './WebView.svelte'

const sandbox =
  'allow-scripts allow-same-origin allow-forms allow-modals allow-popups allow-downloads allow-pointer-lock'
const origin = 'http://127.0.0.1:4100'

/** A stand-in for a frame's window: the test environment loads no pages. */
function pageWindow() {
  return { postMessage: vi.fn() }
}

let cleanups: (() => void)[] = []

beforeEach(() => {
  vi.useFakeTimers()
  // The test environment reports every frame it does not load.
  vi.spyOn(nodeConsole, 'error').mockImplementation(() => {})
})
afterEach(() => {
  for (const cleanup of cleanups.splice(0)) cleanup()
  vi.useRealTimers()
  vi.restoreAllMocks()
})

function browserTab(name: string) {
  const { services, clock } = fakeTabServices()
  const tab = new Tab({ name, runtime: 'browser' }, services)
  return { tab, clock }
}

/** Gives `tab` a run whose page the engine serves. */
function runPage(tab: Tab) {
  tab.run()
  tab.receive({ ev: 'page', runId: tab.runId, url: `${origin}/secret/${tab.runId}/` })
}

function mountView(tabs: Tab[], props: { hidden?: boolean; dragging?: boolean } = {}) {
  const fakes = fakeWorkspace()
  const { workspace } = fakes
  workspace.tabs = tabs
  workspace.activeId = tabs[0]?.id ?? ''
  const target = document.createElement('div')
  document.body.append(target)
  const steal = vi.fn()
  const state = $state({ hidden: false, dragging: false, steal, ...props })
  const component = mount(WebView, { target, props: state, context: pageContext(fakePageModel(fakes).model) })
  flushSync()
  cleanups.push(() => {
    unmount(component)
    target.remove()
  })
  const frames = () => [...target.querySelectorAll('iframe')]
  /** Puts a page window into each frame that has none yet. */
  const windows = () =>
    frames().map((frame) => {
      if (!frame.contentWindow) Object.defineProperty(frame, 'contentWindow', { value: pageWindow() })
      return frame.contentWindow as unknown as ReturnType<typeof pageWindow>
    })
  return { workspace, target, state, steal, frames, windows, root: () => target.querySelector('.web')! }
}

function post(source: unknown, data: unknown, from = origin) {
  window.dispatchEvent(new MessageEvent('message', { data, origin: from, source: source as MessageEventSource }))
}

describe('WebView frames', () => {
  it('holds one sandboxed frame per tab with a page, the active one shown and the others away', () => {
    const a = browserTab('first').tab
    const b = browserTab('second').tab
    const c = browserTab('third').tab
    runPage(a)
    runPage(c)
    const { frames, workspace, target } = mountView([a, b, c])
    expect(
      frames().map((frame) => [
        frame.getAttribute('sandbox'),
        frame.title,
        frame.getAttribute('src'),
        frame.classList.contains('away'),
      ]),
    ).toEqual([
      [sandbox, 'Web View: first', a.page, false],
      [sandbox, 'Web View: third', c.page, true],
    ])
    expect([a.view, b.view, c.view]).toEqual([frames()[0], null, frames()[1]])
    expect(target.querySelector('p')).toBeNull()

    workspace.activeId = b.id
    flushSync()
    expect(frames().map((frame) => frame.classList.contains('away'))).toEqual([true, true])
    expect(target.querySelector('p')!.textContent).toBe('The page shows up here when the code runs on the Web.')
  })

  it('takes the states hidden and dragging from its props', () => {
    const view = mountView([], { hidden: true })
    expect(view.root().className).toMatch(/\bweb\b.*\boff\b/)
    view.state.hidden = false
    view.state.dragging = true
    flushSync()
    expect(view.root().classList.contains('off')).toBe(false)
    expect(view.root().classList.contains('dragging')).toBe(true)
  })

  it('makes a new frame for a new page and lets go of it when the page goes', () => {
    const { tab } = browserTab('page')
    runPage(tab)
    const { frames } = mountView([tab])
    const first = frames()[0]
    runPage(tab)
    flushSync()
    expect(frames()).toHaveLength(1)
    expect(frames()[0]).not.toBe(first)
    expect(tab.view).toBe(frames()[0])
    tab.stop()
    flushSync()
    expect(frames()).toHaveLength(0)
    expect(tab.view).toBeNull()
  })
})

describe('WebView page channel', () => {
  it('hands a page message to the tab it names, and only from that tab’s own frame', () => {
    const first = browserTab('first')
    const second = browserTab('second')
    runPage(first.tab)
    runPage(second.tab)
    const { windows } = mountView([first.tab, second.tab])
    const [firstWindow, secondWindow] = windows()
    const entry = (tab: Tab, text: string) => ({
      pimzel: true,
      tab: tab.id,
      runId: tab.runId,
      ev: 'entries',
      entries: [{ line: 1, kind: 'log', text }],
    })

    post(secondWindow, entry(first.tab, 'forged by the other frame'))
    post(firstWindow, entry(first.tab, 'from its page'))
    post(firstWindow, { ...entry(first.tab, 'unmarked'), pimzel: undefined })
    post(secondWindow, entry(second.tab, 'hidden tab'))
    first.clock.runFrames()
    second.clock.runFrames()
    expect(first.tab.entries.map((e) => e.text)).toEqual(['from its page'])
    expect(second.tab.entries.map((e) => e.text)).toEqual(['hidden tab'])
  })

  it('pings every page, shown or not, and marks a silent one stuck until it answers', () => {
    const first = browserTab('first')
    const second = browserTab('second')
    runPage(first.tab)
    runPage(second.tab)
    const { windows, state } = mountView([first.tab, second.tab])
    const [firstWindow, secondWindow] = windows()
    state.hidden = true
    flushSync()
    vi.advanceTimersByTime(3000)
    for (const page of [firstWindow, secondWindow]) {
      expect(page.postMessage.mock.calls).toEqual(Array(3).fill([{ pimzel: true, op: 'ping' }, origin]))
    }
    post(secondWindow, { pimzel: true, tab: second.tab.id, runId: second.tab.runId, ev: 'done' })
    vi.advanceTimersByTime(2000)
    expect([first.tab.stuck, second.tab.stuck]).toEqual([true, false])
    post(firstWindow, { pimzel: true, tab: first.tab.id, runId: first.tab.runId, ev: 'pong' })
    expect(first.tab.stuck).toBe(false)
    // The page that said "done" stays and is pinged on.
    expect(secondWindow.postMessage).toHaveBeenCalledTimes(5)
    expect(second.tab.running).toBe(false)
  })

  it('stops pinging a frame once it is gone', () => {
    const { tab } = browserTab('page')
    runPage(tab)
    const { windows } = mountView([tab])
    const [page] = windows()
    vi.advanceTimersByTime(1000)
    tab.stop()
    flushSync()
    vi.advanceTimersByTime(10_000)
    expect(page.postMessage).toHaveBeenCalledTimes(1)
    expect(tab.stuck).toBe(false)
  })
})

describe('WebView focus guard', () => {
  it('gives the keyboard back when the active page takes it soon after it appears, unless the pointer is over it', () => {
    const { tab } = browserTab('page')
    runPage(tab)
    const { frames, steal, root } = mountView([tab])
    frames()[0].focus()
    window.dispatchEvent(new Event('blur'))
    vi.advanceTimersByTime(0)
    expect(steal).toHaveBeenCalledTimes(1)

    root().dispatchEvent(new PointerEvent('pointerenter'))
    window.dispatchEvent(new Event('blur'))
    vi.advanceTimersByTime(0)
    root().dispatchEvent(new PointerEvent('pointerleave'))
    vi.advanceTimersByTime(1500)
    window.dispatchEvent(new Event('blur'))
    vi.advanceTimersByTime(0)
    expect(steal).toHaveBeenCalledTimes(1)
  })
})

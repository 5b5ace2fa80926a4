// @vitest-environment happy-dom
import { afterEach, describe, expect, it, vi } from 'vitest'
import { flushSync, mount, unmount } from 'svelte'
import TabBar from './TabBar.svelte'
import { settings, settingsDefaults } from '../shell/settings.svelte'
import { fakePageModel, fakeWorkspace } from '../test/fakes'
import { pageContext } from '../workspace/context'

let cleanup: (() => void) | undefined

afterEach(() => {
  cleanup?.()
  cleanup = undefined
  Object.assign(settings, settingsDefaults)
})

/** The strip over a ready workspace holding tabs with these codes, the first active. */
function mountBar(...codes: string[]) {
  settings.autoRun = false
  const fakes = fakeWorkspace({}, settings)
  const { workspace } = fakes
  for (const [index, code] of codes.entries()) workspace.tabs.push(workspace.makeTab({ id: `t${index}`, code }))
  workspace.select('t0')
  workspace.ready = true
  const target = document.createElement('div')
  document.body.append(target)
  const onpick = vi.fn()
  const component = mount(TabBar, { target, props: { onpick }, context: pageContext(fakePageModel(fakes).model) })
  flushSync()
  cleanup = () => {
    unmount(component)
    target.remove()
  }
  const tabs = () => [...target.querySelectorAll<HTMLElement>('[role=tab]')]
  const tab = (index: number) => tabs()[index]
  const fire = (element: Element, event: Event) => {
    element.dispatchEvent(event)
    flushSync()
    return event
  }
  const ids = () => workspace.tabs.map((candidate) => candidate.id)
  return { fakes, workspace, target, tabs, tab, fire, ids, onpick }
}

describe('TabBar', () => {
  it('shows no strip and no new-tab button for one tab while the setting is off, and both with a second tab', () => {
    settings.showTabBar = false
    const bar = mountBar('a')
    expect(bar.target.querySelector('[role=tablist]')).toBeNull()
    expect(bar.target.querySelector('.add')).toBeNull()
    bar.workspace.add()
    flushSync()
    expect(bar.tabs()).toHaveLength(2)
    expect(bar.target.querySelector('.add')).not.toBeNull()
  })

  it('marks the active, running, stuck and unsaved tabs, and names a tab by its file or its title', () => {
    const bar = mountBar("'one'", "'two'", "'three'")
    const [one, two, three] = bar.workspace.tabs
    one.running = true
    two.running = true
    two.receive({ ev: 'unresponsive', runId: two.runId })
    three.filePath = '/work/three.js'
    three.disk = 'older'
    flushSync()
    const marks = bar.tabs().map((element) => ({
      selected: element.getAttribute('aria-selected'),
      mark: element.querySelector('.mark')?.getAttribute('aria-label') ?? null,
      stuck: element.querySelector('.mark')?.classList.contains('stuck') ?? false,
      dirty: element.querySelector('.dirty')?.getAttribute('aria-label') ?? null,
      tooltip: element.title,
      name: element.querySelector('.name')?.textContent,
    }))
    expect(marks).toEqual([
      { selected: 'true', mark: 'Running', stuck: false, dirty: null, tooltip: "'one'", name: "'one'" },
      { selected: 'false', mark: 'Not responding', stuck: true, dirty: null, tooltip: "'two'", name: "'two'" },
      {
        selected: 'false',
        mark: null,
        stuck: false,
        dirty: 'Unsaved changes',
        tooltip: '/work/three.js',
        name: 'three.js',
      },
    ])
  })

  it('selects on a click or Enter, closes by the close button without selecting, and by a middle click', async () => {
    const bar = mountBar('a', 'b', 'c', 'd')
    bar.tab(1).click()
    flushSync()
    expect(bar.workspace.activeId).toBe('t1')
    bar.fire(bar.tab(2), new KeyboardEvent('keydown', { key: 'Enter', bubbles: true }))
    expect(bar.workspace.activeId).toBe('t2')
    // A click hands the keys back to the editor, also on the tab already active.
    expect(bar.onpick).toHaveBeenCalledTimes(1)
    bar.tab(2).click()
    expect(bar.onpick).toHaveBeenCalledTimes(2)

    bar.tab(0).querySelector<HTMLButtonElement>('.x')!.click()
    await Promise.resolve()
    flushSync()
    expect([bar.ids(), bar.workspace.activeId]).toEqual([['t1', 't2', 't3'], 't2'])
    expect(bar.onpick).toHaveBeenCalledTimes(2)

    bar.fire(bar.tab(2), new MouseEvent('auxclick', { button: 1, bubbles: true }))
    await Promise.resolve()
    flushSync()
    expect(bar.ids()).toEqual(['t1', 't2'])
  })

  it('asks for a new title on a double click, but not on a double click of the close button', async () => {
    const bar = mountBar('a', 'b', 'c')
    bar.fakes.dialogs.replies.push({ id: 'ok', value: '  Renamed ' })
    bar.fire(bar.tab(1), new MouseEvent('dblclick', { bubbles: true }))
    await Promise.resolve()
    flushSync()
    expect(bar.tab(1).querySelector('.name')?.textContent).toBe('Renamed')

    bar.fire(bar.tab(2).querySelector('.x')!, new MouseEvent('dblclick', { bubbles: true }))
    await Promise.resolve()
    expect(bar.fakes.dialogs.asked.map((asked) => asked.title)).toEqual(['Tab title'])
  })

  it('opens the tab menu inside the window, acts on the tab it was opened on, and closes on Escape', async () => {
    Object.defineProperty(window, 'innerWidth', { value: 1200, configurable: true })
    const bar = mountBar('a', 'b', 'c')
    const opened = bar.fire(
      bar.tab(1),
      new MouseEvent('contextmenu', { clientX: 1100, clientY: 30, bubbles: true, cancelable: true }),
    )
    expect(opened.defaultPrevented).toBe(true)
    const menu = bar.target.querySelector<HTMLElement>('.menu.ctx')!
    expect([menu.style.left, menu.style.top]).toEqual(['972px', '30px'])
    const items = [...menu.querySelectorAll<HTMLButtonElement>('button')]
    expect(items.map((item) => [item.textContent, item.disabled])).toEqual([
      ['Edit title…', false],
      ['Working directory…', false],
      ['Close tab', false],
      ['Close others', false],
      ['Close to the right', false],
      ['Reopen closed tab', true],
    ])
    items[3].click()
    flushSync()
    expect(bar.target.querySelector('.menu.ctx')).toBeNull()
    for (let turn = 0; turn < 10; turn++) await Promise.resolve()
    flushSync()
    expect(bar.ids()).toEqual(['t1'])

    bar.fire(bar.tab(0), new MouseEvent('contextmenu', { clientX: 10, clientY: 30, bubbles: true, cancelable: true }))
    expect(bar.target.querySelector<HTMLElement>('.menu.ctx')?.style.left).toBe('10px')
    bar.fire(document.body, new KeyboardEvent('keydown', { key: 'Escape', bubbles: true }))
    expect(bar.target.querySelector('.menu.ctx')).toBeNull()
  })

  it('moves a dragged tab live as it passes over others, and keeps the order reached when let go', () => {
    const bar = mountBar('a', 'b', 'c')
    bar.fire(bar.tab(0), new Event('dragstart', { bubbles: true }))
    expect(bar.tab(0).classList.contains('drag')).toBe(true)
    bar.fire(bar.tab(1), new Event('dragover', { bubbles: true, cancelable: true }))
    expect(bar.ids()).toEqual(['t1', 't0', 't2'])
    const over = bar.fire(bar.tab(2), new Event('dragover', { bubbles: true, cancelable: true }))
    expect(over.defaultPrevented).toBe(true)
    expect(bar.ids()).toEqual(['t1', 't2', 't0'])
    bar.fire(bar.tab(2), new Event('dragend', { bubbles: true }))
    expect(bar.tabs().some((element) => element.classList.contains('drag'))).toBe(false)
    expect(bar.ids()).toEqual(['t1', 't2', 't0'])

    // A drag over a tab with no tab of the strip being dragged moves nothing.
    bar.fire(bar.tab(0), new Event('dragover', { bubbles: true, cancelable: true }))
    expect(bar.ids()).toEqual(['t1', 't2', 't0'])
  })
})

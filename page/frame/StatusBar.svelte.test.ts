// @vitest-environment happy-dom
import { afterEach, describe, expect, it, vi } from 'vitest'
import { flushSync, mount, unmount } from 'svelte'
import StatusBar from './StatusBar.svelte'
import { settings, settingsDefaults } from '../shell/settings.svelte'
import type { Tab } from '../workspace/tab.svelte'

let mounted: ReturnType<typeof mount> | undefined

function draw(counts: { console: number; errors: number }, offline = false) {
  const target = document.createElement('div')
  document.body.append(target)
  const onshow = vi.fn()
  const tab = { console: Array(counts.console).fill({}), errors: Array(counts.errors).fill({}) }
  const props = $state({
    tab: tab as unknown as Tab,
    line: 1,
    col: 1,
    offline,
    onshow,
    vim: undefined as HTMLElement | undefined,
  })
  mounted = mount(StatusBar, { target, props })
  flushSync()
  const texts = () => [...target.querySelectorAll('footer > *')].map((node) => node.textContent).filter(Boolean)
  return { target, props, onshow, texts }
}

afterEach(() => {
  if (mounted) unmount(mounted)
  mounted = undefined
  document.body.replaceChildren()
  Object.assign(settings, settingsDefaults)
})

describe('StatusBar', () => {
  it('reads the mode, the counts, the cursor and the encoding', () => {
    const { texts, props } = draw({ console: 3, errors: 1 })
    expect(texts()).toEqual(['Live mode', 'Console (3)', '1 error', 'Ln 1, Col 1', 'UTF-8'])
    props.line = 12
    props.col = 7
    settings.autoRun = false
    flushSync()
    expect(texts()).toEqual(['Manual run', 'Console (3)', '1 error', 'Ln 12, Col 7', 'UTF-8'])
  })

  it('shows no count without entries, and a lost engine as an alert', () => {
    const { texts, target } = draw({ console: 0, errors: 0 }, true)
    expect(texts()).toEqual(['Engine disconnected', 'Ln 1, Col 1', 'UTF-8'])
    expect(target.querySelector('[role=alert]')?.className).toMatch(/\blost\b/)
  })

  it('opens the console on the view of the count clicked', () => {
    const { target, onshow } = draw({ console: 2, errors: 2 })
    for (const button of target.querySelectorAll<HTMLElement>('button')) button.click()
    expect(onshow.mock.calls).toEqual([['console'], ['errors']])
  })

  it('hands up its Vim area for the editor', () => {
    const { props, target } = draw({ console: 0, errors: 0 })
    expect(props.vim).toBe(target.querySelector('.vim'))
  })
})

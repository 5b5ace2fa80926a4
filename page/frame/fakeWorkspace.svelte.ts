// Stand-ins for the workspace and its tabs in the root layout's tests: plain
// reactive records with the fields and calls the layout reads.
import { SvelteSet } from 'svelte/reactivity'
import { vi } from 'vitest'
import { settings } from '../shell/settings.svelte'

export class FakeTab {
  entries = $state.raw<unknown[]>([])
  console = $state.raw<unknown[]>([])
  errors = $state.raw<unknown[]>([])
  running = $state(false)
  stuck = $state(false)
  scrollTop = $state(0)
  runtime = $state<'node' | 'browser'>('node')
  page = $state<string | null>(null)
  view: unknown = null
  answered = 0
  code = $state('')
  readonly opened = new SvelteSet<string>()
  readonly language = 'JavaScript'
  run = vi.fn()
  stop = vi.fn(() => (this.stuck = false))
  expand = vi.fn(() => new Promise(() => {}))
  edit = vi.fn()
  setRuntime = vi.fn((runtime: 'node' | 'browser') => (this.runtime = runtime))
  receivePage = vi.fn()
  post = vi.fn()
  get title() {
    return this.id
  }
  clearConsole = vi.fn()
  constructor(readonly id: string) {}
}

export class FakeWorkspace {
  tabs = $state<FakeTab[]>([new FakeTab('a'), new FakeTab('b')])
  activeId = $state('a')
  ready = $state(false)
  seen = $state('1.0.0')
  readonly active = $derived(this.tabs.find((tab) => tab.id === this.activeId))
  load = vi.fn(async () => {})
  saveSoon = vi.fn()
  flushBeforeClose = vi.fn(async () => true)
  flush = vi.fn(async () => true)
  addSnippet = vi.fn()
  save = vi.fn()
  close = vi.fn()
  snapshot() {
    return { settings: JSON.parse(JSON.stringify(settings)), active: this.activeId, seen: this.seen }
  }
}

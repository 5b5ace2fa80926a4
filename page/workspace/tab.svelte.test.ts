// @vitest-environment happy-dom
import { flushSync } from 'svelte'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { fakeTabServices, loadTime } from '../test/fakes'
import type { RunOptions } from '../../protocol/messages'
import type { TabRecord, TabView } from './model'
import { Tab, baseName, dirName, firstFilledLine } from './tab.svelte'

function setup(record: Partial<TabRecord> = {}) {
  const fakes = fakeTabServices()
  const tab = new Tab(record, fakes.services)
  return { ...fakes, tab }
}

const entry = (runId: number, line: number | null, kind = 'log', extra = {}) => ({
  ev: 'entry' as const,
  tab: 'x',
  runId,
  line,
  kind,
  ...extra,
})

beforeEach(() => {
  vi.useFakeTimers()
})
afterEach(() => {
  vi.useRealTimers()
})

describe('runs', () => {
  it('numbers runs from the load time across tabs and sends the run message', () => {
    const { services, engine, tab } = setup({ id: 'a', code: 'x', filePath: '/w/a.ts' })
    services.environment.rows = [
      { key: 'A', value: '1' },
      { key: '', value: 'skipped' },
      { key: 'A', value: '2' },
      { key: '__proto__', value: 'kept' },
    ]
    const other = new Tab({ id: 'b' }, services)
    tab.run()
    other.run()
    expect([tab.runId, other.runId]).toEqual([loadTime + 1, loadTime + 2])
    const [message] = engine.ops('run')
    expect(JSON.stringify(message)).toBe(
      JSON.stringify({
        op: 'run',
        tab: 'a',
        runId: loadTime + 1,
        code: 'x',
        opts: { expressionResults: true },
        runtime: 'node',
        lang: 'en',
        cwd: '/w',
        env: { A: '2', ['__proto__']: 'kept' },
        file: '/w/a.ts',
      }),
    )
    expect(engine.ops('run')[1]).not.toHaveProperty('cwd')
    expect(engine.ops('run')[1]).toMatchObject({ title: 'Untitled' })
    expect(tab).toMatchObject({ running: true, ran: true })
  })

  // A loop in a browser run's page stops the whole window, the editor with it.
  it.each([
    ['node', false, false],
    ['node', true, true],
    ['browser', false, true],
    ['browser', true, true],
  ] as const)('guards the loops of a %s run with the setting at %s: %s', (runtime, setting, guarded) => {
    const { services, engine } = fakeTabServices({
      runOptions: () => ({ expressionResults: true, loopProtection: setting }) as RunOptions,
    })
    new Tab({ id: 'a', runtime }, services).run()
    expect(engine.ops('run')).toMatchObject([{ opts: { expressionResults: true, loopProtection: guarded } }])
  })

  it('runs once, 300 ms after the last of several edits, and not for the same text', () => {
    const { engine, tab } = setup({ code: 'a' })
    tab.edit('a')
    vi.advanceTimersByTime(1000)
    expect(engine.ops('run')).toHaveLength(0)
    tab.edit('ab')
    vi.advanceTimersByTime(200)
    tab.edit('abc')
    vi.advanceTimersByTime(299)
    expect(engine.ops('run')).toHaveLength(0)
    vi.advanceTimersByTime(1)
    expect(engine.ops('run')).toMatchObject([{ code: 'abc' }])
  })

  it('sends the code to be made ready once the edits pause, before the automatic run only', () => {
    const { engine, tab } = setup({ id: 't', code: 'a' })
    tab.edit('ab')
    vi.advanceTimersByTime(99)
    tab.edit('abc')
    vi.advanceTimersByTime(99)
    expect(engine.ops('prepare')).toHaveLength(0)
    vi.advanceTimersByTime(1)
    expect(engine.ops('prepare')).toEqual([{ op: 'prepare', tab: 't', code: 'abc', opts: { expressionResults: true } }])
    expect(engine.ops('run')).toHaveLength(0)
    vi.advanceTimersByTime(200)
    expect(engine.sent.map((m) => m.op)).toEqual(['prepare', 'run'])
    // A run by hand before the pause leaves nothing to make ready.
    tab.edit('abcd')
    tab.run()
    vi.advanceTimersByTime(1000)
    expect(engine.sent.map((m) => m.op)).toEqual(['prepare', 'run', 'run'])
  })

  it('does not run after an edit with auto run off', () => {
    const { services, engine, tab } = setup()
    services.settings.autoRun = false
    tab.edit('x')
    vi.advanceTimersByTime(1000)
    expect(engine.ops('run')).toHaveLength(0)
  })

  it.each([
    ['a manual run', (tab: Tab) => tab.run()],
    ['a stop', (tab: Tab) => tab.stop()],
    ['disposal', (tab: Tab) => tab.dispose()],
  ])('cancels the pending automatic run on %s', (_, act) => {
    const { engine, tab } = setup()
    tab.edit('x')
    act(tab)
    const before = engine.ops('run').length
    vi.advanceTimersByTime(1000)
    expect(engine.ops('run')).toHaveLength(before)
  })

  it('drops events of older runs and runIds that are not the same number', () => {
    const { clock, tab } = setup()
    tab.run()
    const first = tab.runId
    tab.run()
    tab.receive(entry(first, 1))
    tab.receive(entry(tab.runId, 2, 'log', { runId: String(tab.runId) as never }))
    tab.receive({ ev: 'done', runId: first })
    clock.runFrames()
    expect(tab.entries).toEqual([])
    expect(tab.running).toBe(true)
  })

  it('shows entries that arrive after a stop but before the next run', () => {
    const { clock, engine, tab } = setup({ id: 't' })
    tab.run()
    tab.stop()
    expect(engine.ops('stop')).toEqual([{ op: 'stop', tab: 't' }])
    expect(tab.running).toBe(false)
    tab.receive(entry(tab.runId, 3, 'log', { text: 'late' }))
    clock.runFrames()
    expect(tab.entries).toMatchObject([{ line: 3, text: 'late' }])
  })

  it('clears running when the run cannot be sent, but only for the current run', async () => {
    const { engine, tab } = setup()
    engine.failing = true
    tab.run()
    engine.failing = false
    tab.run()
    await vi.runAllTimersAsync()
    expect(tab.running).toBe(true)
    engine.failing = true
    tab.run()
    await vi.runAllTimersAsync()
    expect(tab.running).toBe(false)
  })
})

describe('entries and frames', () => {
  it('publishes many events as one new list per frame, keeping the old output until then', () => {
    const { clock, tab } = setup()
    tab.run()
    tab.receive(entry(tab.runId, 4, 'log', { text: 'a' }))
    clock.runFrames()
    const firstList = tab.entries
    tab.run()
    for (let i = 0; i < 3; i++) tab.receive(entry(tab.runId, 4, 'log', { text: String(i) }))
    tab.receive(entry(tab.runId, null, 'error', { text: 'boom', msg: { id: 'eLoop' }, missing: 'lodash' }))
    expect(clock.framesWaiting()).toBe(1)
    expect(tab.entries).toBe(firstList)
    clock.runFrames()
    expect(tab.entries.map((e) => e.key)).toEqual(['4:log:0', '4:log:1', '4:log:2', 'null:error:0'])
    expect(tab.entries[3]).toMatchObject({
      line: null,
      kind: 'error',
      text: 'boom',
      msg: { id: 'eLoop' },
      missing: 'lodash',
    })
    const ids = tab.entries.map((e) => e.id)
    expect(ids).toEqual([...ids].sort((a, b) => a - b))
    expect(firstList).toHaveLength(1)
  })

  it('notifies the views once per frame, however many events came', () => {
    const { clock, tab } = setup()
    const seen: number[] = []
    const stop = $effect.root(() => {
      $effect(() => void seen.push(tab.entries.length))
    })
    flushSync()
    tab.run()
    for (let i = 0; i < 50; i++) tab.receive(entry(tab.runId, i))
    flushSync()
    clock.runFrames()
    flushSync()
    stop()
    expect(seen).toEqual([0, 50])
  })

  it('shows only what came after a clear in the same frame', () => {
    const { clock, tab } = setup()
    tab.run()
    tab.receive(entry(tab.runId, 1, 'log', { text: 'before' }))
    tab.receive({ ev: 'clear', runId: tab.runId })
    tab.receive(entry(tab.runId, 2, 'log', { text: 'after' }))
    clock.runFrames()
    expect(tab.entries.map((e) => e.text)).toEqual(['after'])
  })

  it('replaces the previous output with an empty list when a silent run is done', () => {
    const { clock, tab } = setup()
    tab.run()
    tab.receive(entry(tab.runId, 1))
    clock.runFrames()
    tab.run()
    clock.runFrames()
    expect(tab.entries).toHaveLength(1)
    tab.receive({ ev: 'done', runId: tab.runId })
    clock.runFrames()
    expect(tab.entries).toEqual([])
    expect(tab).toMatchObject({ running: false, stuck: false, page: null })
  })

  it('keeps what comes while hidden from the frames, and shows all of it at once when shown', () => {
    const { clock, tab } = setup()
    tab.run()
    tab.receive(entry(tab.runId, 1, 'log', { text: 'shown' }))
    clock.runFrames()
    const cases: [string, () => void, string[]][] = [
      ['more output', () => tab.receive(entry(tab.runId, 2, 'log', { text: 'hidden' })), ['shown', 'hidden']],
      ['a new run that prints nothing', () => (tab.run(), tab.receive({ ev: 'done', runId: tab.runId })), []],
    ]
    for (const [name, arrive, shown] of cases) {
      tab.setShown(false)
      const before = tab.entries
      arrive()
      expect([name, clock.framesWaiting()]).toEqual([name, 0])
      clock.runFrames()
      expect(tab.entries).toBe(before)
      tab.setShown(true)
      expect([name, tab.entries.map((e) => e.text)]).toEqual([name, shown])
    }
  })

  it('gives the same keys again in the next run', () => {
    const { clock, tab } = setup()
    for (let run = 0; run < 2; run++) {
      tab.run()
      tab.receive(entry(tab.runId, 4))
      tab.receive(entry(tab.runId, 4))
      clock.runFrames()
      expect(tab.entries.map((e) => e.key)).toEqual(['4:log:0', '4:log:1'])
    }
  })

  it('empties the console and errors on clearConsole but keeps the entries', () => {
    const { clock, tab } = setup()
    tab.run()
    for (const kind of ['log', 'warn', 'error-log', 'note', 'error', 'expression'])
      tab.receive(entry(tab.runId, 1, kind))
    clock.runFrames()
    expect(tab.console.map((e) => e.kind)).toEqual(['log', 'warn', 'error-log', 'note'])
    expect(tab.errors.map((e) => e.kind)).toEqual(['error'])
    tab.receive(entry(tab.runId, 2, 'log'))
    tab.clearConsole()
    clock.runFrames()
    expect([tab.console, tab.errors, tab.entries.length]).toEqual([[], [], 7])
    tab.run()
    tab.receive(entry(tab.runId, 1, 'error'))
    clock.runFrames()
    expect(tab.errors).toHaveLength(1)
  })

  it('tracks unresponsive and responsive runs', () => {
    const { tab } = setup()
    tab.run()
    tab.receive({ ev: 'unresponsive', runId: tab.runId })
    expect(tab.stuck).toBe(true)
    tab.receive({ ev: 'responsive', runId: tab.runId })
    expect(tab.stuck).toBe(false)
    tab.receive({ ev: 'unresponsive', runId: tab.runId })
    tab.run()
    expect(tab.stuck).toBe(false)
  })
})

describe('loss of the engine', () => {
  it.each<[string, string | null, boolean]>([
    ['a node run', null, true],
    ['a browser run without a page yet', null, true],
    ['a browser run of an earlier page', 'http://127.0.0.1:5000/1/', true],
    ['a browser run whose page is current', 'http://127.0.0.1:5000/RUN/', false],
  ])('%s', (name, page, lost) => {
    const { clock, tab } = setup({ runtime: name.startsWith('a browser') ? 'browser' : 'node' })
    tab.run()
    if (page) tab.receive({ ev: 'page', runId: tab.runId, url: page.replace('RUN', String(tab.runId)) })
    tab.lose()
    clock.runFrames()
    expect(tab.running).toBe(!lost)
    expect(tab.entries).toEqual(
      lost ? [{ id: expect.any(Number), key: 'lost', line: null, kind: 'error', msg: { id: 'engineLost' } }] : [],
    )
  })

  it('adds nothing to a tab that is not running', () => {
    const { clock, tab } = setup()
    tab.lose()
    clock.runFrames()
    expect(tab.entries).toEqual([])
  })

  // The code may have taken the engine down: running it again by itself
  // would take the next engine down too.
  it.each<[string, (tab: Tab) => void]>([
    ['an automatic run', (tab) => tab.autoRun()],
    ['a change of runtime', (tab) => tab.setRuntime('browser')],
  ])('does not run the code it was running again by %s, until it is edited', (name, trigger) => {
    const { engine, tab } = setup({ code: 'x' })
    tab.run()
    tab.lose()
    expect(tab.heldBack).toBe(true)
    trigger(tab)
    vi.advanceTimersByTime(1000)
    expect(engine.ops('run')).toHaveLength(1)
    tab.edit('y')
    expect(tab.heldBack).toBe(false)
    vi.advanceTimersByTime(300)
    expect(engine.ops('run')).toHaveLength(2)
  })

  it('runs held-back code when the user runs it, and holds back only a run that the loss cut short', () => {
    const { engine, tab } = setup()
    tab.run()
    tab.lose()
    tab.run()
    expect(tab.heldBack).toBe(false)
    tab.receive({ ev: 'done', runId: tab.runId })
    tab.lose()
    tab.autoRun()
    expect(engine.ops('run')).toHaveLength(3)

    const browser = setup({ runtime: 'browser' })
    browser.tab.run()
    browser.tab.receive({ ev: 'page', runId: browser.tab.runId, url: `http://127.0.0.1:5000/${browser.tab.runId}/` })
    browser.tab.lose()
    expect(browser.tab.heldBack).toBe(false)
  })
})

describe('expansion', () => {
  it('asks the engine and answers with the node, or the placeholder without one', async () => {
    const { engine, tab } = setup({ id: 't' })
    tab.run()
    const opened = tab.expand(7)
    const [request] = engine.ops('expand')
    expect(request).toEqual({ op: 'expand', tab: 't', runId: tab.runId, id: 7, ref: expect.any(String) })
    tab.receive({ ev: 'expanded', runId: tab.runId, ref: 'unknown', node: { t: 'number', v: '1' } })
    tab.receive({ ev: 'expanded', runId: tab.runId, ref: request.ref as string, node: { t: 'number', v: '2' } })
    await expect(opened).resolves.toEqual({ t: 'number', v: '2' })
    const empty = tab.expand(8)
    tab.receive({ ev: 'expanded', runId: tab.runId, ref: engine.ops('expand')[1].ref as string, node: null })
    await expect(empty).resolves.toEqual({ t: 'other', v: '[expired: run again]' })
  })

  it.each([
    ['the next run', (tab: Tab) => tab.run()],
    ['disposal', (tab: Tab) => tab.dispose()],
  ])('answers waiting requests with the placeholder on %s', async (_, act) => {
    const { tab } = setup()
    tab.run()
    const waiting = tab.expand(1)
    act(tab)
    await expect(waiting).resolves.toEqual({ t: 'other', v: '[expired: run again]' })
  })

  it('answers with the placeholder when the request cannot be sent or has no page to go to', async () => {
    const { engine, tab } = setup()
    engine.failing = true
    await expect(tab.expand(1)).resolves.toMatchObject({ t: 'other' })
    const browser = setup({ runtime: 'browser' }).tab
    await expect(browser.expand(1)).resolves.toMatchObject({ t: 'other' })
  })
})

describe('runtime and disposal', () => {
  it('changes runtime by stopping, emptying the output and running again', () => {
    const { clock, engine, tab } = setup()
    tab.run()
    tab.receive(entry(tab.runId, 1))
    clock.runFrames()
    tab.setRuntime('node')
    expect(engine.ops('stop')).toHaveLength(0)
    tab.setRuntime('browser')
    expect(tab.entries).toEqual([])
    expect(engine.sent.map((m) => m.op)).toEqual(['run', 'stop', 'run'])
    expect(engine.ops('run')[1]).toMatchObject({ runtime: 'browser' })
  })

  it('keeps the previous page for a browser run and drops it for a node run', () => {
    const { tab } = setup({ runtime: 'browser' })
    tab.run()
    tab.receive({ ev: 'page', runId: tab.runId, url: 'http://127.0.0.1:1/1/' })
    tab.run()
    expect(tab.page).toBe('http://127.0.0.1:1/1/')
    tab.runtime = 'node'
    tab.run()
    expect(tab.page).toBeNull()
  })

  it('closes the tab in the engine and cancels its frame', () => {
    const { clock, engine, tab } = setup({ id: 't' })
    tab.run()
    tab.receive(entry(tab.runId, 1))
    tab.dispose()
    expect(clock.framesWaiting()).toBe(0)
    expect(engine.ops('close')).toEqual([{ op: 'close', tab: 't' }])
    expect(tab).toMatchObject({ running: false, ran: false, page: null })
  })
})

describe('browser page messages', () => {
  function browserTab() {
    const fakes = setup({ runtime: 'browser' })
    const posted: [unknown, string][] = []
    const frameWindow = { postMessage: (message: unknown, origin: string) => void posted.push([message, origin]) }
    const view: TabView = { contentWindow: frameWindow }
    fakes.tab.run()
    fakes.tab.receive({ ev: 'page', runId: fakes.tab.runId, url: `http://127.0.0.1:4100/${fakes.tab.runId}/` })
    const detach = fakes.tab.attach(view)
    const from = (data: Record<string, unknown>, source: unknown = frameWindow, origin = 'http://127.0.0.1:4100') =>
      fakes.tab.receivePage({
        data: { pimzel: true, tab: fakes.tab.id, runId: fakes.tab.runId, ...data },
        source,
        origin,
      })
    return { ...fakes, posted, frameWindow, from, detach }
  }

  it('drops messages from another window or origin, which do not count as answers', () => {
    const { tab, from, detach } = browserTab()
    const attachedAt = Date.now()
    vi.advanceTimersByTime(500)
    from({ ev: 'pong' }, { postMessage() {} })
    from({ ev: 'pong' }, undefined, 'http://127.0.0.1:4101')
    expect(tab.answered).toBe(attachedAt)
    from({ ev: 'pong' })
    expect(tab.answered).toBe(Date.now())
    detach()
    tab.attach({ contentWindow: null })
    const windowless = Date.now()
    vi.advanceTimersByTime(500)
    from({ ev: 'pong' }, null)
    expect(tab.answered).toBe(windowless)
  })

  it('takes nothing of an earlier run’s page but its answer', () => {
    const { clock, tab, from } = browserTab()
    vi.advanceTimersByTime(500)
    from({ ev: 'entries', entries: [{ line: 1, kind: 'log', text: 'old' }], runId: tab.runId - 1 })
    from({ ev: 'done', runId: tab.runId - 1 })
    clock.runFrames()
    expect(tab.entries).toEqual([])
    expect(tab.running).toBe(true)
    expect(tab.answered).toBe(Date.now())
  })

  it.each<[string, Record<string, unknown>, object | null]>([
    ['line 2.5', { line: 2.5, kind: 'log', text: 'x' }, null],
    ['line as text', { line: '3', kind: 'log', text: 'x' }, null],
    ['msg with a number id', { line: null, kind: 'log', msg: { id: 5 } }, null],
    ['kind missing', { line: 1, text: 'x' }, null],
    ['line null', { line: null, kind: 'log', text: 'x' }, { line: null, text: 'x' }],
    [
      'msg args of text and numbers only',
      { line: 1, kind: 'log', msg: { id: 'x', args: { a: 1, b: true, c: 's' } }, missing: 'p' },
      { msg: { id: 'x', args: { a: 1, c: 's' } } },
    ],
    ['numeric text with values', { line: 1, kind: 'log', text: 5, values: [] }, { values: [] }],
    ['values that are not a list, with text', { line: 1, kind: 'log', text: 'x', values: 5 }, { text: 'x' }],
    [
      'values of the wrong shapes',
      { line: 1, kind: 'result', values: [7, null, { t: 'node', items: 'abc', more: -1 }] },
      {
        values: [
          { t: 'other', v: '7' },
          { t: 'other', v: 'null' },
          { t: 'node', label: '', kind: '', items: [], more: 0 },
        ],
      },
    ],
  ])('a page entry with %s', (_, data, expected) => {
    const { clock, tab, from } = browserTab()
    from({ ev: 'entries', entries: [data] })
    clock.runFrames()
    if (expected === null) return expect(tab.entries).toEqual([])
    expect(tab.entries).toHaveLength(1)
    expect(tab.entries[0]).toMatchObject(expected)
    expect(tab.entries[0]).not.toHaveProperty('missing')
    if (!('text' in expected)) expect(tab.entries[0]).not.toHaveProperty('text')
    if (!('values' in expected)) expect(tab.entries[0]).not.toHaveProperty('values')
  })

  it('takes a batch’s entries in order, as a list or its JSON text, leaving out what has no entry’s shape', () => {
    const { clock, tab, from } = browserTab()
    const log = (text: string) => ({ line: 1, kind: 'log', text })
    from({
      ev: 'entries',
      entries: JSON.stringify([log('one'), null, 'two', { line: 'x', kind: 'log' }, log('three')]),
    })
    from({ ev: 'entries', entries: { 0: log('not a list') } })
    from({ ev: 'entries', entries: JSON.stringify([log('cut text')]).slice(0, -2) })
    from({ ev: 'entries', entries: JSON.stringify(log('not a list')) })
    from({ ev: 'entries', entries: [log('four')] })
    clock.runFrames()
    expect(tab.entries.map((entry) => entry.text)).toEqual(['one', 'three', 'four'])
    expect(tab.entries.map((entry) => entry.key)).toEqual(['1:log:0', '1:log:1', '1:log:2'])
  })

  it('answers an expansion with the page’s value made well-formed, or the placeholder without one', async () => {
    const { tab, posted, from } = browserTab()
    const first = tab.expand('h1')
    const second = tab.expand('h2')
    const [one, two] = posted.map(([request]) => (request as { ref: string }).ref)
    from({ ev: 'expanded', ref: one, node: { t: 'node', items: [{ k: 'a', v: 1 }] } })
    from({ ev: 'expanded', ref: two })
    await expect(first).resolves.toEqual({
      t: 'node',
      label: '',
      kind: '',
      items: [{ k: 'a', v: { t: 'other', v: '1' } }],
      more: 0,
    })
    await expect(second).resolves.toEqual({ t: 'other', v: '[expired: run again]' })
  })

  it('keeps the page and the stuck mark on the page done, and clears stuck on pong', () => {
    const { tab, from } = browserTab()
    vi.advanceTimersByTime(5000)
    expect(tab.stuck).toBe(true)
    from({ ev: 'done' })
    expect(tab).toMatchObject({ running: false, stuck: true, page: expect.stringContaining('127.0.0.1') })
    from({ ev: 'pong' })
    expect(tab.stuck).toBe(false)
  })

  it('posts to the page with the marker first and its origin, and expands through it', async () => {
    const { tab, posted, from } = browserTab()
    tab.post({ op: 'ping' })
    const opened = tab.expand({ path: 1 })
    expect(posted[0]).toEqual([{ pimzel: true, op: 'ping' }, 'http://127.0.0.1:4100'])
    expect(Object.keys(posted[0][0] as object)[0]).toBe('pimzel')
    const request = posted[1][0] as { ref: string }
    expect(request).toMatchObject({ op: 'expand', id: { path: 1 } })
    from({ ev: 'expanded', ref: request.ref as string, node: { t: 'string', v: 'x' } })
    await expect(opened).resolves.toEqual({ t: 'string', v: 'x' })
  })

  it('posts nothing without a page or a window', () => {
    const { tab, posted, detach } = browserTab()
    detach()
    tab.post({ op: 'ping' })
    tab.attach({ contentWindow: null })
    tab.post({ op: 'ping' })
    tab.stop()
    tab.post({ op: 'ping' })
    expect(posted).toEqual([])
  })
})

describe('derived fields', () => {
  it.each<[string, Partial<TabRecord>, string]>([
    ['name first', { name: 'Mine', filePath: '/a/b.ts', code: 'x' }, 'Mine'],
    ['file base name over code', { filePath: 'C:\\w\\main.js', code: 'const a = 1' }, 'main.js'],
    ['first filled line, trimmed and cut', { code: '\n  \t\n   ' + 'x'.repeat(50) + '  \nnext' }, 'x'.repeat(40)],
    ['blank code', { code: ' \n\u00a0\n' }, 'Untitled'],
    ['file path ending in a separator', { filePath: '/a/', code: 'x' }, 'Untitled'],
  ])('title: %s', (_, record, title) => {
    expect(setup(record).tab.title).toBe(title)
  })

  it('is dirty only with a file whose text differs or is unknown', () => {
    const { tab } = setup({ code: '' })
    expect(tab.dirty).toBe(false)
    tab.filePath = '/a.js'
    expect(tab.dirty).toBe(true)
    tab.disk = ''
    expect(tab.dirty).toBe(false)
    tab.code = 'x'
    expect(tab.toJSON()).toEqual({
      id: tab.id,
      code: 'x',
      name: '',
      filePath: '/a.js',
      dirty: true,
      mtime: null,
      cwd: null,
      runtime: 'node',
    })
  })

  it.each<[string | null, boolean, string]>([
    ['/a/b.MTS', false, 'TypeScript'],
    ['/a/b.tsx', false, 'TypeScript'],
    ['/a/b.js', true, 'JavaScript'],
    ['/a/b.ts.bak', true, 'JavaScript'],
    ['/a/notes', true, 'TypeScript'],
    ['/a/notes', false, 'JavaScript'],
    ['/a.b/.env', true, 'TypeScript'],
    [null, true, 'TypeScript'],
    [null, false, 'JavaScript'],
  ])('language of %s with typescript %s is %s', (filePath, typescript, language) => {
    const { services } = fakeTabServices()
    services.settings.typescript = typescript
    expect(new Tab({ filePath }, services).language).toBe(language)
  })

  it('works in the chosen directory, else beside the file', () => {
    expect(setup({ cwd: '/c', filePath: '/a/b.js' }).tab.workdir).toBe('/c')
    expect(setup({ filePath: '/a/b.js' }).tab.workdir).toBe('/a')
    expect(setup({ filePath: '/b.js' }).tab.workdir).toBe('/')
    expect(setup({}).tab.workdir).toBeNull()
  })

  it('takes a record, defaulting what it lacks', () => {
    const tab = setup({ id: 'k', runtime: 'Browser' as 'browser', mtime: 5 }).tab
    expect(tab.toJSON()).toEqual({
      id: 'k',
      code: '',
      name: '',
      filePath: null,
      dirty: false,
      mtime: 5,
      cwd: null,
      runtime: 'node',
    })
    expect(setup().tab.id).toMatch(/^uuid-/)
  })
})

describe('small functions', () => {
  it.each([
    ['/a/b.js', 'b.js', '/a'],
    ['C:\\x\\y.ts', 'y.ts', 'C:\\x'],
    ['/top.js', 'top.js', '/'],
    ['/dir/', '', '/dir'],
  ])('%s', (path, base, dir) => {
    expect([baseName(path), dirName(path)]).toEqual([base, dir])
  })
})

describe('firstFilledLine', () => {
  const x39 = 'x'.repeat(39)
  it.each([
    ['\n  \n  const a = 1  \nb', 'const a = 1'],
    [' \n\t', ''],
    ['', ''],
    ['x'.repeat(50), 'x'.repeat(40)],
    // Each of these is one character on the screen, made of several code units or code points.
    [`${x39}😀 tail`, `${x39}😀`],
    [`${x39}x😀`, `${x39}x`],
    [`${x39}👩‍👩‍👧 tail`, `${x39}👩‍👩‍👧`],
    [`${x39}🇧🇷 tail`, `${x39}🇧🇷`],
    [`${x39}e\u0301 tail`, `${x39}e\u0301`],
    [`// ${'😀'.repeat(40)}`, `// ${'😀'.repeat(37)}`],
  ])('%j is named %j', (code, name) => {
    expect(firstFilledLine(code)).toBe(name)
  })
})

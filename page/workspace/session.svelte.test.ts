// @vitest-environment happy-dom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { settingsDefaults } from '../shell/settings.svelte'
import { fakeWorkspace, loadTime } from '../test/fakes'

beforeEach(() => {
  vi.useFakeTimers()
})
afterEach(() => {
  vi.useRealTimers()
})

const row = (fields: Record<string, unknown>) => ({
  id: 'a',
  code: 'x',
  name: '',
  filePath: null,
  dirty: false,
  mtime: null,
  cwd: null,
  runtime: 'node',
  ...fields,
})

/** Two browser tabs, the first one active, and a Node one. */
const browserTabs = {
  version: 2,
  active: 'web',
  tabs: [
    row({ id: 'web', code: 'while (true) {}', runtime: 'browser' }),
    row({ id: 'other', runtime: 'browser' }),
    row({ id: 'node' }),
  ],
}

/** A workspace loaded from what `loadState` answers. */
async function loaded(session: unknown, handlers = {}) {
  const fakes = fakeWorkspace({ loadState: () => session, saveState: () => null, ...handlers })
  await fakes.workspace.load()
  return fakes
}

describe('loading', () => {
  it.each([null, false, 0, ''])('starts with the welcome program when the engine answers %j', async (answer) => {
    const { workspace, settings, engine } = await loaded(answer)
    expect(workspace.tabs.map((tab) => tab.code)).toEqual([expect.stringContaining('// Tessik: write on the left')])
    expect(workspace).toMatchObject({ ready: true, readOnly: false, seen: '1.0.0' })
    expect(engine.ops('run')).toHaveLength(1)
    expect(settings.font).toBe('JetBrains Mono')
  })

  it('takes the legacy settings and code, but resets the editor font', async () => {
    const fakes = fakeWorkspace({ loadState: () => null })
    fakes.stored.set('tessik.settings', JSON.stringify({ vim: true, fontSize: 20 }))
    fakes.stored.set('tessik.code', '')
    await fakes.workspace.load()
    expect(fakes.settings).toMatchObject({ vim: true, fontSize: 14 })
    expect(fakes.workspace.tabs.map((tab) => tab.code)).toEqual([''])
  })

  it('ignores legacy code when the legacy settings are not JSON', async () => {
    const fakes = fakeWorkspace({ loadState: () => null })
    fakes.stored.set('tessik.settings', '{oops')
    fakes.stored.set('tessik.code', 'legacy')
    await fakes.workspace.load()
    expect(fakes.workspace.tabs[0].code).toContain('// Tessik')
  })

  it('restores a version 2 session: settings, rows, tabs with their files, the active tab', async () => {
    const { workspace, settings, engine } = await loaded(
      {
        version: 2,
        settings: { vim: true, fontSize: 18, theme: 7 },
        env: [{ key: 'A', value: 1 }, { key: 'B' }, { value: 'no key' }, 'row'],
        snippets: [{ id: 's', name: null, code: 'c' }, { code: 'd', description: 'x' }, { id: 't' }],
        active: 'b',
        tabs: [
          row({ id: 'a', code: 'stored', filePath: '/w/a.js' }),
          row({ id: 'b', code: 'mine', filePath: '/w/b.js', dirty: true, mtime: 1 }),
          row({ id: 'c', code: 'kept', filePath: '/w/missing.js' }),
        ],
        seen: '0.9.0',
      },
      {
        readFile: (params: { path: string }) => {
          if (params.path === '/w/missing.js') throw new Error('gone')
          return { path: params.path, text: `disk of ${params.path}`, mtime: 50 }
        },
      },
    )
    expect(settings).toMatchObject({ vim: true, fontSize: 18, theme: settingsDefaults.theme })
    expect(workspace.env).toEqual([
      { key: 'A', value: '1' },
      { key: 'B', value: '' },
    ])
    expect(workspace.snippets).toEqual([
      { id: 's', name: '', description: '', code: 'c' },
      { id: expect.any(String), name: '', description: 'x', code: 'd' },
    ])
    expect(workspace.tabs.map((tab) => [tab.id, tab.code, tab.dirty, tab.mtime])).toEqual([
      ['a', 'disk of /w/a.js', false, 50],
      ['b', 'mine', true, 1],
      ['c', 'kept', true, null],
    ])
    expect(workspace).toMatchObject({ activeId: 'b', seen: '0.9.0' })
    expect(engine.ops('run').map((m) => m.tab)).toEqual(['b'])
  })

  it('gives a version 1 session the editor font defaults and keeps the rest', async () => {
    const { settings, workspace } = await loaded({
      version: 1,
      settings: { font: 'Fira Code', fontSize: 20, lineNumbers: false, activeLine: false, vim: true },
      tabs: [row({})],
    })
    expect(settings).toMatchObject({
      font: 'JetBrains Mono',
      fontSize: 14,
      lineNumbers: true,
      activeLine: true,
      vim: true,
    })
    expect(workspace.seen).toBe('')
    expect(workspace.tabs).toHaveLength(1)
  })

  it('survives a damaged session: bad rows dropped, fields coerced, repeated ids replaced', async () => {
    const { workspace } = await loaded(
      {
        version: 2,
        settings: 'nonsense',
        env: { A: 1 },
        snippets: null,
        active: 5,
        tabs: [
          null,
          row({ id: 'same', name: 3, filePath: 4, mtime: '7', cwd: {}, runtime: 'deno' }),
          row({ id: 'same' }),
          row({ id: undefined }),
          { code: 5 },
          row({ id: 'f', code: 'unsaved', filePath: '/w/f.js', dirty: 1 }),
        ],
        closed: [7, { code: 'closed', id: 3, dirty: 'yes' }, { name: 'no code' }],
      },
      { readFile: () => ({ path: '/w/f.js', text: 'on disk', mtime: 3 }) },
    )
    const [first, second, third, withFile] = workspace.tabs
    expect(workspace.tabs).toHaveLength(4)
    expect(withFile).toMatchObject({ code: 'unsaved', disk: 'on disk', dirty: true })
    expect(first.toJSON()).toEqual({ ...row({ id: 'same', name: '3' }), dirty: false })
    expect(new Set([first.id, second.id, third.id]).size).toBe(3)
    expect(third.id).toMatch(/^uuid-/)
    expect(workspace.closed).toEqual([row({ id: expect.any(String), code: 'closed', dirty: true })])
    expect(workspace.activeId).toBe('same')
    await workspace.reopen()
    expect(workspace.active?.code).toBe('closed')
  })

  // Its page would share the window's process: code that never yields would stop the
  // window at every start.
  it('runs no restored browser tab by itself, until its code is edited or run by hand', async () => {
    const { workspace, engine } = await loaded(browserTabs)
    const [web, other] = workspace.tabs
    workspace.select('other')
    workspace.select('node')
    workspace.active!.autoRun()
    expect(engine.ops('run').map((op) => op.tab)).toEqual(['node', 'node'])
    expect(web.entries).toEqual([])
    web.edit('document.title = "fixed"')
    vi.advanceTimersByTime(300)
    other.run()
    expect(engine.ops('run').map((op) => op.tab)).toEqual(['node', 'node', 'web', 'other'])
    // A browser tab made afresh runs as usual.
    workspace.add(workspace.makeTab({ runtime: 'browser' }))
    expect(engine.ops('run')).toHaveLength(5)
  })

  it.each([
    [null, [undefined, undefined, undefined]],
    ['unresponsive', [{ cursorState: [] }, undefined, undefined]],
    ['crashed', [{ cursorState: [] }, undefined, undefined]],
  ] as const)(
    'keeps how the editor showed each tab only when the page comes back after its process ended (%s)',
    async (restarted, views) => {
      const session = {
        version: 2,
        tabs: [
          row({ id: 'a', editorView: { cursorState: [] } }),
          row({ id: 'b', editorView: 'not a view' }),
          row({ id: 'c' }),
        ],
      }
      const fakes = fakeWorkspace({ loadState: () => session, saveState: () => null })
      fakes.services.restarted = restarted
      await fakes.workspace.load()
      expect(fakes.workspace.tabs.map((tab) => tab.editorView)).toEqual(views)
    },
  )

  it('starts with one empty tab when the session holds no usable tab', async () => {
    const { workspace } = await loaded({ version: 2, tabs: [{ code: null }] })
    expect(workspace.tabs.map((tab) => tab.code)).toEqual([''])
  })

  it('routes run events by tab id and the loss to every tab', async () => {
    const { workspace, requests, clock } = await loaded({ version: 2, tabs: [row({ id: 'a' }), row({ id: 'b' })] })
    const [a, b] = workspace.tabs
    b.run()
    requests.emit({ ev: 'entry', tab: 'a', runId: a.runId, line: 1, kind: 'log', text: 'to a' })
    requests.emit({ ev: 'entry', tab: 'nobody', runId: a.runId, line: 1, kind: 'log' })
    requests.lose()
    clock.runFrames()
    expect(a.runId).toBe(loadTime + 1)
    expect(a.entries.map((e) => e.text ?? e.key)).toEqual(['to a', 'lost'])
    // A hidden tab's output shows once the tab does.
    workspace.select(b.id)
    expect(b.entries.map((e) => e.key)).toEqual(['lost'])
  })

  it('makes the page read-only when the session cannot be loaded', async () => {
    const fakes = fakeWorkspace({
      loadState: () => {
        throw new Error('disk full')
      },
      saveState: () => null,
    })
    await fakes.workspace.load()
    expect(fakes.dialogs.asked).toEqual([
      {
        kind: 'alert',
        title: 'Session not loaded',
        message: 'disk full\n\nNothing will be saved this time, so your session is not overwritten.',
      },
    ])
    expect(fakes.workspace).toMatchObject({ readOnly: true, ready: true })
    fakes.workspace.saveSoon(fakes.workspace.snapshot())
    vi.advanceTimersByTime(400)
    expect(await fakes.workspace.flushBeforeClose()).toBe(true)
    expect(fakes.requests.of('saveState')).toEqual([])
    expect(fakes.dialogs.asked).toHaveLength(1)
  })
})

describe('after the host loaded the page again', () => {
  // The web view's process ended with every browser run's page in it, and one of them
  // may have been what stopped it.
  it.each([
    ['unresponsive', 'webViewHung', 'the web view stopped responding and was ended by Terminate'],
    ['crashed', 'webViewCrashed', 'the web view’s process ended by itself (a crash)'],
  ] as const)(
    'stops the runs of the page before, and runs no browser tab by itself (%s), telling each why and the log',
    async (restarted, message, why) => {
      const fakes = fakeWorkspace({ loadState: () => browserTabs, saveState: () => null })
      fakes.services.restarted = restarted
      await fakes.workspace.load()
      fakes.clock.runFrames()
      const [web, other, node] = fakes.workspace.tabs
      expect(fakes.engine.ops('stop').map((op) => op.tab)).toEqual(['web', 'other', 'node'])
      expect(fakes.engine.ops('run')).toEqual([])
      for (const tab of [web, other]) {
        expect(tab.entries).toMatchObject([{ key: 'restart', line: null, kind: 'error', msg: { id: message } }])
      }
      expect(node.entries).toEqual([])
      expect(fakes.requests.of('report')).toEqual([
        {
          text: `${why}; the browser runs’ pages ended with it; browser tabs that wait to be run by hand: “while (true) {}”, “x”`,
        },
      ])
      fakes.workspace.select('other')
      fakes.workspace.select('node')
      expect(fakes.engine.ops('run').map((op) => op.tab)).toEqual(['node'])
      web.edit('document.title = "fixed"')
      vi.advanceTimersByTime(300)
      other.run()
      expect(fakes.engine.ops('run').map((op) => op.tab)).toEqual(['node', 'web', 'other'])
    },
  )
})

describe('saving', () => {
  it('takes a plain snapshot that later changes do not reach', async () => {
    const { workspace, settings } = await loaded({
      version: 2,
      tabs: [row({ id: 'a' })],
      env: [{ key: 'K', value: 'v' }],
    })
    workspace.addSnippet('n', 'c')
    const snapshot = workspace.snapshot()
    expect(Object.keys(snapshot)).toEqual([
      'version',
      'settings',
      'env',
      'snippets',
      'active',
      'tabs',
      'closed',
      'seen',
    ])
    expect(Object.keys(snapshot.tabs[0])).toEqual([
      'id',
      'code',
      'name',
      'filePath',
      'dirty',
      'mtime',
      'cwd',
      'runtime',
    ])
    expect(structuredClone(snapshot)).toEqual(snapshot)
    workspace.env[0].value = 'changed'
    workspace.snippets[0].code = 'changed'
    settings.vim = !settings.vim
    expect(snapshot.env[0].value).toBe('v')
    expect(snapshot.snippets[0].code).toBe('c')
    expect(snapshot.settings.vim).toBe(!settings.vim)
  })

  it('writes a burst of changes once, 400 ms after the last, with the last snapshot', async () => {
    const { workspace, requests } = await loaded(null)
    for (const code of ['a', 'ab', 'abc']) {
      workspace.tabs[0].code = code
      workspace.saveSoon(workspace.snapshot())
      vi.advanceTimersByTime(300)
    }
    expect(requests.of('saveState')).toEqual([])
    vi.advanceTimersByTime(100)
    await vi.runAllTimersAsync()
    const saves = requests.of('saveState') as { state: { tabs: { code: string }[] } }[]
    expect(saves.map((save) => save.state.tabs[0].code)).toEqual(['abc'])
  })

  // Its page shares the process of this one, and may stop both for good.
  it('sends what waits to be saved before a browser run’s page starts', async () => {
    const { workspace, requests } = await loaded({ version: 2, tabs: [row({ id: 'a', runtime: 'browser' })] })
    const tab = workspace.tabs[0]
    const page = () =>
      requests.emit({ ev: 'page', tab: 'a', runId: tab.runId, url: `http://127.0.0.1:1/${tab.runId}/` })
    page()
    expect(requests.of('saveState')).toEqual([])
    tab.edit('while (true) {} // typed')
    workspace.saveSoon(workspace.snapshot())
    vi.advanceTimersByTime(300)
    page()
    expect(requests.of('saveState')).toMatchObject([{ state: { tabs: [{ code: 'while (true) {} // typed' }] } }])
    expect(tab.page).toBe(`http://127.0.0.1:1/${tab.runId}/`)
    await vi.runAllTimersAsync()
    expect(requests.of('saveState')).toHaveLength(1)
  })

  it('saves nothing before the session is loaded', async () => {
    const fakes = fakeWorkspace({ saveState: () => null })
    expect(await fakes.workspace.flush()).toBe(true)
    expect(fakes.requests.of('saveState')).toEqual([])
  })

  it('shows one alert for failures in a row, and again after a success', async () => {
    let failing = true
    const { workspace, dialogs } = await loaded(null, {
      saveState: () => {
        if (failing) throw new Error('read-only file system')
      },
    })
    expect(await workspace.flush()).toBe(false)
    expect(await workspace.flush()).toBe(false)
    expect(dialogs.asked).toEqual([{ kind: 'alert', title: 'Session not saved', message: 'read-only file system' }])
    failing = false
    expect(await workspace.flush()).toBe(true)
    failing = true
    await workspace.flush()
    expect(dialogs.asked).toHaveLength(2)
  })

  it('shows a save that the engine does not answer within 4 s as not saved, once, until a save is answered', async () => {
    let answer: (() => void) | undefined
    const { workspace, dialogs } = await loaded(null, {
      saveState: () => new Promise<void>((resolve) => (answer = resolve)),
    })
    const late = {
      kind: 'alert',
      title: 'Session not saved',
      message: 'The engine has not finished saving the session yet.',
    }
    const saving = workspace.flush()
    await vi.advanceTimersByTimeAsync(3999)
    expect(dialogs.asked).toEqual([])
    await vi.advanceTimersByTimeAsync(1)
    expect(dialogs.asked).toEqual([late])
    expect(await saving).toBe(false)
    expect(workspace.session.warned).toBe(true)
    // Further unanswered saves say nothing more; the late answer of one ends the warning.
    const again = workspace.flush()
    await vi.advanceTimersByTimeAsync(4000)
    expect(await again).toBe(false)
    expect(dialogs.asked).toHaveLength(1)
    answer!()
    await vi.advanceTimersByTimeAsync(0)
    expect(workspace.session.warned).toBe(false)
    void workspace.flush()
    await vi.advanceTimersByTimeAsync(4000)
    expect(dialogs.asked).toEqual([late, late])
  })

  it('always asks before closing when the save fails, even after a warning', async () => {
    const { workspace, dialogs } = await loaded(null, {
      saveState: () => {
        throw new Error('no space')
      },
    })
    await workspace.flush()
    dialogs.replies.push('cancel')
    expect(await workspace.flushBeforeClose()).toBe(false)
    dialogs.replies.push('close')
    expect(await workspace.flushBeforeClose()).toBe(true)
    expect(dialogs.asked.map((a) => [a.kind, a.title, a.message])).toEqual([
      ['alert', 'Session not saved', 'no space'],
      ['dialog', 'Session not saved', 'no space'],
      ['dialog', 'Session not saved', 'no space'],
    ])
    expect(dialogs.asked[1].request?.buttons).toEqual([
      { id: 'close', label: 'Close', danger: true },
      { id: 'cancel', label: 'Cancel' },
    ])
  })

  it('asks before closing when the engine does not answer the save in time, saying so', async () => {
    const { workspace, dialogs } = await loaded(null, { saveState: () => new Promise(() => {}) })
    dialogs.replies.push('close')
    const closing = workspace.flushBeforeClose()
    await vi.advanceTimersByTimeAsync(3999)
    expect(dialogs.asked).toEqual([])
    await vi.advanceTimersByTimeAsync(1)
    expect(await closing).toBe(true)
    expect(dialogs.asked).toMatchObject([
      { title: 'Session not saved', message: 'The engine has not finished saving the session yet.' },
    ])
  })

  it('takes the question down and closes once the late save is done', async () => {
    let finish: () => void = () => {}
    const { workspace, dialogs } = await loaded(null, {
      saveState: () => new Promise<void>((resolve) => (finish = resolve)),
    })
    dialogs.replies.push('wait')
    const closing = workspace.flushBeforeClose()
    await vi.advanceTimersByTimeAsync(6000)
    expect(dialogs.asked).toHaveLength(1)
    finish()
    expect(await closing).toBe(true)
  })

  it('closes without a question when the save at close works, cancelling the pending save', async () => {
    const { workspace, requests, dialogs } = await loaded(null)
    workspace.saveSoon(workspace.snapshot())
    expect(await workspace.flushBeforeClose()).toBe(true)
    await vi.runAllTimersAsync()
    expect(requests.of('saveState')).toHaveLength(1)
    expect(dialogs.asked).toEqual([])
  })
})

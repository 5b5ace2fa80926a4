// @vitest-environment happy-dom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { fakeWorkspace } from '../test/fakes'

beforeEach(() => {
  vi.useFakeTimers()
})
afterEach(() => {
  vi.useRealTimers()
})

/** A ready workspace holding tabs with the given codes (and files where given). */
function withTabs(...tabs: { code: string; filePath?: string; disk?: string | null }[]) {
  const fakes = fakeWorkspace({
    writeFile: (params) => ({ path: params.path, mtime: 2, conflict: false }),
    readFile: () => {
      throw new Error('File or directory not found.')
    },
  })
  for (const [index, { code, filePath, disk }] of tabs.entries()) {
    const tab = fakes.workspace.makeTab({ id: `t${index}`, code, filePath })
    tab.disk = disk === undefined ? code : disk
    fakes.workspace.tabs.push(tab)
  }
  fakes.workspace.select('t0')
  fakes.workspace.ready = true
  return fakes
}

const ids = (fakes: ReturnType<typeof withTabs>) => fakes.workspace.tabs.map((tab) => tab.id)

describe('selecting and ordering', () => {
  it('runs a tab the first time it is selected, with auto run on', () => {
    const { workspace, engine, settings } = withTabs({ code: 'a' }, { code: 'b' }, { code: 'c' })
    expect(engine.ops('run').map((m) => m.tab)).toEqual(['t0'])
    workspace.select('t1')
    workspace.select('t0')
    settings.autoRun = false
    workspace.select('t2')
    expect(engine.ops('run').map((m) => m.tab)).toEqual(['t0', 't1'])
  })

  it('gives only the tab shown its output at every frame, and a tab its own once shown', () => {
    const { workspace, clock } = withTabs({ code: 'a' }, { code: 'b' })
    const [shown, hidden] = workspace.tabs
    for (const tab of [shown, hidden]) {
      tab.run()
      tab.receive({ ev: 'entry', runId: tab.runId, line: 1, kind: 'log', text: tab.id })
    }
    clock.runFrames()
    expect([shown.entries.length, hidden.entries.length]).toEqual([1, 0])
    workspace.select(hidden.id)
    expect(hidden.entries.map((entry) => entry.text)).toEqual([hidden.id])
    expect(workspace.tab(hidden.id)).toBe(hidden)
  })

  it('cycles around both ends and moves tabs', () => {
    const fakes = withTabs({ code: 'a' }, { code: 'b' }, { code: 'c' })
    const { workspace } = fakes
    workspace.cycle(-1)
    expect(workspace.activeId).toBe('t2')
    workspace.cycle(1)
    expect(workspace.activeId).toBe('t0')
    workspace.move('t0', 0)
    workspace.move('nope', 1)
    expect(ids(fakes)).toEqual(['t0', 't1', 't2'])
    workspace.move('t0', 2)
    expect(ids(fakes)).toEqual(['t1', 't2', 't0'])
  })

  it('adds a new empty tab at a position and selects it', () => {
    const fakes = withTabs({ code: 'a' }, { code: 'b' })
    const tab = fakes.workspace.add(undefined, 1)
    expect(ids(fakes)[1]).toBe(tab.id)
    expect(fakes.workspace.active).toBe(tab)
    expect(tab.code).toBe('')
  })
})

describe('closing', () => {
  it('asks about a dirty tab: cancel keeps it, save writes it, drop remembers the unsaved code', async () => {
    const fakes = withTabs({ code: 'a' }, { code: 'edited', filePath: '/w/b.js', disk: 'saved' })
    const { workspace, dialogs, requests } = fakes
    dialogs.replies.push('cancel')
    expect(await workspace.close('t1')).toBe(false)
    expect(workspace.activeId).toBe('t1')
    expect(dialogs.asked[0]).toMatchObject({
      title: 'Save changes?',
      message: '“b.js” has changes that are not saved to the file yet.',
    })
    expect(dialogs.asked[0].request?.buttons.map((b) => b.id)).toEqual(['save', 'drop', 'cancel'])

    dialogs.replies.push('drop')
    expect(await workspace.close('t1')).toBe(true)
    expect(workspace.closed).toEqual([expect.objectContaining({ code: 'edited', dirty: true, filePath: '/w/b.js' })])
    expect(ids(fakes)).toEqual(['t0'])
    expect(workspace.activeId).toBe('t0')

    const tab = workspace.add(workspace.makeTab({ code: 'new', filePath: '/w/c.js' }))
    dialogs.replies.push('save')
    expect(await workspace.close(tab.id)).toBe(true)
    expect(requests.of('writeFile')).toEqual([{ path: '/w/c.js', text: 'new', mtime: null }])
  })

  it('keeps a dirty tab open when its save fails', async () => {
    const fakes = withTabs({ code: 'x', filePath: '/w/a.js', disk: null })
    fakes.requests.handlers.writeFile = () => {
      throw new Error('Permission denied.')
    }
    fakes.dialogs.replies.push('save')
    expect(await fakes.workspace.close('t0')).toBe(false)
    expect(fakes.dialogs.asked.map((a) => a.title)).toEqual(['Save changes?', 'Could not save'])
    expect(ids(fakes)).toEqual(['t0'])
  })

  it('asks before closing non-blank code only when confirmClose is on', async () => {
    const fakes = withTabs({ code: 'a' }, { code: '  \n' }, { code: 'c' })
    const { workspace, dialogs, settings } = fakes
    settings.confirmClose = true
    expect(await workspace.close('t1')).toBe(true)
    expect(dialogs.asked).toEqual([])
    expect(workspace.closed).toEqual([])
    dialogs.replies.push('cancel')
    expect(await workspace.close('t2')).toBe(false)
    expect(dialogs.asked[0]).toMatchObject({ kind: 'confirm', title: 'Close tab?', message: '“c” will be closed.' })
    dialogs.replies.push('yes')
    expect(await workspace.close('t2')).toBe(true)
    expect(ids(fakes)).toEqual(['t0'])
  })

  it('selects the neighbour that took the active tab’s place, or keeps the active one', async () => {
    const fakes = withTabs({ code: 'a' }, { code: 'b' }, { code: 'c' })
    const { workspace } = fakes
    workspace.select('t1')
    await workspace.close('t1')
    expect(workspace.activeId).toBe('t2')
    await workspace.close('t0')
    expect(workspace.activeId).toBe('t2')
    await workspace.close('t2')
    expect(workspace.tabs).toHaveLength(1)
    expect(workspace.active?.code).toBe('')
    expect(workspace.active?.ran).toBe(true)
  })

  it('disposes a tab closed twice at once only once', async () => {
    const fakes = withTabs({ code: 'a', filePath: '/a.js', disk: null }, { code: 'b' })
    fakes.dialogs.replies.push('drop', 'drop')
    await Promise.all([fakes.workspace.close('t0'), fakes.workspace.close('t0')])
    expect(fakes.engine.ops('close')).toHaveLength(1)
    expect(fakes.workspace.closed).toHaveLength(1)
  })

  it('remembers the last 20 closed tabs', async () => {
    const fakes = withTabs(...Array.from({ length: 22 }, (_, i) => ({ code: `code ${i}` })))
    await fakes.workspace.closeOthers('t21')
    expect(fakes.workspace.closed.map((record) => record.code)).toEqual(
      Array.from({ length: 20 }, (_, i) => `code ${i + 1}`),
    )
  })

  it('closeRight stops at the first close that is cancelled', async () => {
    const fakes = withTabs(
      { code: 'a' },
      { code: 'b', filePath: '/b.js', disk: null },
      { code: 'c', filePath: '/c.js', disk: null },
      { code: 'd', filePath: '/d.js', disk: null },
    )
    fakes.dialogs.replies.push('drop', 'cancel')
    await fakes.workspace.closeRight('t0')
    expect(ids(fakes)).toEqual(['t0', 't2', 't3'])
    expect(fakes.workspace.activeId).toBe('t2')
    expect(fakes.dialogs.asked).toHaveLength(2)
  })
})

describe('reopening, renaming and snippets', () => {
  it('reopens the last closed tab with a new id, its unsaved code kept and dirty', async () => {
    const fakes = withTabs({ code: 'a' }, { code: 'mine', filePath: '/w/b.js', disk: 'old' })
    const { workspace, requests } = fakes
    requests.handlers.readFile = () => ({ path: '/w/b.js', text: 'theirs', mtime: 9 })
    fakes.dialogs.replies.push('drop')
    workspace.tabs[1].editorView = { cursorState: [] }
    await workspace.close('t1')
    expect(JSON.parse(JSON.stringify(workspace.snapshot().closed))).toEqual([
      expect.not.objectContaining({ editorView: expect.anything() }),
    ])
    await workspace.reopen()
    const tab = workspace.active!
    expect(tab.id).not.toBe('t1')
    // It starts at the top, as a new tab does.
    expect(tab).toMatchObject({ code: 'mine', disk: 'theirs', dirty: true, mtime: null, editorView: undefined })
    expect(workspace.closed).toEqual([])
    await workspace.reopen()
    expect(workspace.tabs).toHaveLength(2)
  })

  it('reopens a clean tab with its file’s current text, and a missing file as dirty', async () => {
    const fakes = withTabs({ code: 'a' })
    const { workspace, requests } = fakes
    workspace.closed = [
      { id: 'x', code: 'gone', name: '', filePath: '/gone.js', dirty: false, mtime: 1, cwd: null, runtime: 'node' },
      { id: 'y', code: 'old', name: 'N', filePath: '/f.js', dirty: false, mtime: 1, cwd: null, runtime: 'browser' },
    ]
    requests.handlers.readFile = (params) => {
      if (params.path === '/gone.js') throw new Error('File or directory not found.')
      return { path: '/f.js', text: 'new', mtime: 5 }
    }
    await workspace.reopen()
    expect(workspace.active).toMatchObject({ code: 'new', mtime: 5, dirty: false, name: 'N', runtime: 'browser' })
    await workspace.reopen()
    expect(workspace.active).toMatchObject({ code: 'gone', disk: null, dirty: true })
  })

  it('renames a tab, a blank name bringing back the automatic title', async () => {
    const fakes = withTabs({ code: 'first line\nsecond' })
    const { workspace, dialogs } = fakes
    const tab = workspace.tabs[0]
    dialogs.replies.push({ id: 'ok', value: '  My tab ' })
    await workspace.rename(tab)
    expect(dialogs.asked[0].request?.input).toBe('first line')
    expect(tab.title).toBe('My tab')
    dialogs.replies.push({ id: 'cancel', value: 'ignored' })
    await workspace.rename(tab)
    expect(dialogs.asked[1].request?.input).toBe('My tab')
    dialogs.replies.push({ id: 'ok', value: '   ' })
    await workspace.rename(tab)
    expect(tab.title).toBe('first line')
  })

  it('adds snippets whose fields can be edited in place', () => {
    const { workspace } = withTabs({ code: 'a' })
    const snippet = workspace.addSnippet('Name', 'code')
    snippet.description = 'described'
    expect(workspace.snippets).toEqual([
      { id: expect.any(String), name: 'Name', description: 'described', code: 'code' },
    ])
  })
})

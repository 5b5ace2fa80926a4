// @vitest-environment happy-dom
import { describe, expect, it } from 'vitest'
import { exportName, outputText } from './files'
import { fakeWorkspace } from '../test/fakes'
import type { OutputEntry } from './values'
import type { Tab } from './tab.svelte'

/** A disk of files with modification times, behind `readFile` and a checking `writeFile`. */
function withDisk(files: Record<string, string> = {}) {
  const disk = new Map(Object.entries(files).map(([path, text]) => [path, { text, mtime: 1 }]))
  let clock = 1
  const fakes = fakeWorkspace({
    readFile: ({ path }) => {
      const file = disk.get(path as string)
      if (!file) throw new Error('File or directory not found.')
      return { path, ...file }
    },
    writeFile: ({ path, text, mtime, force }) => {
      const file = disk.get(path as string)
      const checked = !force && mtime !== undefined
      if (checked && (mtime === null ? file !== undefined : file?.mtime !== mtime))
        return { path, mtime: null, conflict: true }
      disk.set(path as string, { text: text as string, mtime: ++clock })
      return { path, mtime: clock, conflict: false }
    },
    directory: ({ path }) => {
      if (path === '/not/dir') throw new Error('Not a directory.')
      return `${path}/`.replace(/\/+$/, '')
    },
  })
  fakes.workspace.ready = true
  /** Another program writes the file. */
  const touch = (path: string, text: string) => disk.set(path, { text, mtime: ++clock })
  return { ...fakes, disk, touch }
}

async function openedTab(fakes: ReturnType<typeof withDisk>, path: string): Promise<Tab> {
  await fakes.workspace.open(path)
  return fakes.workspace.active!
}

describe('open', () => {
  it('opens a picked file in a new clean tab, and selects it again without touching it', async () => {
    const fakes = withDisk({ '/w/a.ts': 'one' })
    fakes.picked.push('/w/a.ts')
    await fakes.workspace.open()
    const tab = fakes.workspace.active!
    expect(fakes.pickers).toEqual([{ kind: 'open', defaultPath: '' }])
    expect(tab).toMatchObject({ code: 'one', disk: 'one', filePath: '/w/a.ts', mtime: 1, dirty: false, ran: true })
    fakes.workspace.add()
    tab.code = 'edited'
    fakes.touch('/w/a.ts', 'changed on disk')
    await fakes.workspace.open('/w/a.ts')
    expect(fakes.workspace.active).toBe(tab)
    expect(fakes.workspace.tabs).toHaveLength(2)
    expect(tab.code).toBe('edited')
  })

  it('stops on a cancelled picker and shows a failed read', async () => {
    const fakes = withDisk()
    await fakes.workspace.open()
    await fakes.workspace.open('/nope.js')
    expect(fakes.workspace.tabs).toEqual([])
    expect(fakes.dialogs.asked).toEqual([
      { kind: 'alert', title: 'Could not open', message: 'File or directory not found.' },
    ])
  })
})

describe('save', () => {
  it('asks for a path for a tab without file; cancelling answers false', async () => {
    const fakes = withDisk()
    const tab = fakes.workspace.add(fakes.workspace.makeTab({ code: 'x' }))
    expect(await fakes.workspace.save(tab)).toBe(false)
    fakes.picked.push('/w/new.js')
    expect(await fakes.workspace.save(tab)).toBe(true)
    expect(fakes.pickers.map((p) => p.kind)).toEqual(['save', 'save'])
    expect(tab).toMatchObject({ filePath: '/w/new.js', disk: 'x', dirty: false })
    expect(fakes.requests.of('writeFile')).toEqual([{ path: '/w/new.js', text: 'x', force: true }])
  })

  it.each<[string, string, string, Partial<{ typescript: boolean; jsx: boolean }>, string]>([
    ['a tab without name', '', 'x', {}, 'untitled.ts'],
    ['JavaScript', '', 'x', { typescript: false }, 'untitled.js'],
    ['its name, without unsafe characters', 'Demo: 1/2', 'x', {}, 'Demo 12.ts'],
    ['JSX in TypeScript', '', 'const a = <b />', {}, 'untitled.tsx'],
    ['JSX in JavaScript', '', '<p>hi</p>', { typescript: false }, 'untitled.jsx'],
    ['JSX markup the settings refuse', '', '<p>hi</p>', { jsx: false }, 'untitled.ts'],
    ['a type argument, which is no JSX', '', 'let a: Array<string> = []', {}, 'untitled.ts'],
  ])('offers a tab without file a name: %s', async (_, name, code, settings, offered) => {
    const fakes = withDisk()
    Object.assign(fakes.settings, settings)
    await fakes.workspace.save(fakes.workspace.add(fakes.workspace.makeTab({ name, code })))
    expect(fakes.pickers).toEqual([{ kind: 'save', defaultPath: offered }])
  })

  it('proposes names in the folder of the file last opened, saved or exported', async () => {
    const fakes = withDisk({ '/w/a.ts': 'one', '/a.js': 'root' })
    const offered = async () => {
      await fakes.workspace.save(fakes.workspace.add(fakes.workspace.makeTab({ code: 'x' })))
      return fakes.pickers.at(-1)?.defaultPath
    }
    await openedTab(fakes, '/w/a.ts')
    expect(await offered()).toBe('/w/untitled.ts')
    await openedTab(fakes, '/a.js')
    expect(await offered()).toBe('/untitled.ts')
    fakes.picked.push('/p/q/new.js')
    expect(await offered()).toBe('/untitled.ts')
    expect(await offered()).toBe('/p/q/untitled.ts')
    fakes.picked.push('/e/out.txt')
    await fakes.workspace.exportOutput(fakes.workspace.active!)
    expect(fakes.pickers.at(-1)).toEqual({ kind: 'export', defaultPath: '/p/q/x.txt' })
    expect(await offered()).toBe('/e/untitled.ts')
    // A save-as of a tab with a file offers that file.
    await fakes.workspace.save(await openedTab(fakes, '/w/a.ts'), true)
    expect(fakes.pickers.at(-1)?.defaultPath).toBe('/w/a.ts')
  })

  it('asks before overwriting a changed file; No leaves the tab dirty, Overwrite forces the write', async () => {
    const fakes = withDisk({ '/w/a.js': 'one' })
    const tab = await openedTab(fakes, '/w/a.js')
    tab.code = 'mine'
    fakes.touch('/w/a.js', 'theirs')
    fakes.dialogs.replies.push('cancel')
    expect(await fakes.workspace.save(tab)).toBe(false)
    expect(fakes.dialogs.asked[0]).toMatchObject({
      kind: 'confirm',
      title: 'The file changed on disk',
      message: '/w/a.js\n\nAnother program changed this file. Overwrite it with the contents of the tab?',
    })
    expect(tab).toMatchObject({ dirty: true, disk: 'one', mtime: 1 })
    expect(fakes.disk.get('/w/a.js')?.text).toBe('theirs')
    fakes.dialogs.replies.push('yes')
    expect(await fakes.workspace.save(tab)).toBe(true)
    expect(fakes.disk.get('/w/a.js')?.text).toBe('mine')
    expect(tab).toMatchObject({ dirty: false, mtime: fakes.disk.get('/w/a.js')?.mtime })
  })

  // The save dialog asks before it picks a file that exists; the tab's own file is
  // checked against what the tab saw, since another program may have changed it.
  it.each([
    ['a new tab, onto a file that exists', null, '/w/b.js', [{ path: '/w/b.js', text: 'mine', force: true }]],
    ['save-as onto another file that exists', '/w/a.js', '/w/b.js', [{ path: '/w/b.js', text: 'mine', force: true }]],
    ['save-as onto its own file', '/w/a.js', '/w/a.js', [{ path: '/w/a.js', text: 'mine', mtime: 1 }]],
  ])('asks no question writing %s', async (_, file, picked, writes) => {
    const fakes = withDisk({ '/w/a.js': 'one', '/w/b.js': 'other' })
    const tab = file === null ? fakes.workspace.add(fakes.workspace.makeTab({})) : await openedTab(fakes, file)
    tab.code = 'mine'
    fakes.picked.push(picked)
    expect(await fakes.workspace.save(tab, true)).toBe(true)
    expect(fakes.dialogs.asked).toEqual([])
    expect(fakes.requests.of('writeFile')).toEqual(writes)
    expect(fakes.disk.get(picked)?.text).toBe('mine')
    expect(tab).toMatchObject({ filePath: picked, dirty: false, mtime: fakes.disk.get(picked)?.mtime })
  })

  it('asks before save-as onto its own file when another program changed it', async () => {
    const fakes = withDisk({ '/w/a.js': 'one' })
    const tab = await openedTab(fakes, '/w/a.js')
    fakes.touch('/w/a.js', 'theirs')
    fakes.picked.push('/w/a.js')
    fakes.dialogs.replies.push('cancel')
    expect(await fakes.workspace.save(tab, true)).toBe(false)
    expect(fakes.dialogs.asked).toMatchObject([{ kind: 'confirm', title: 'The file changed on disk' }])
    expect(fakes.pickers.at(-1)).toEqual({ kind: 'save', defaultPath: '/w/a.js' })
  })

  it('records the text it wrote, so edits made during the save leave the tab dirty', async () => {
    const fakes = withDisk({ '/w/a.js': 'one' })
    const tab = await openedTab(fakes, '/w/a.js')
    tab.code = 'saved'
    const saving = fakes.workspace.save(tab)
    tab.code = 'typed meanwhile'
    expect(await saving).toBe(true)
    expect([tab.disk, tab.dirty]).toEqual(['saved', true])
  })

  it('runs overlapping saves of one tab one after another, without a false conflict', async () => {
    const fakes = withDisk({ '/w/a.js': 'one' })
    const tab = await openedTab(fakes, '/w/a.js')
    tab.code = 'two'
    const first = fakes.workspace.save(tab)
    tab.code = 'three'
    const second = fakes.workspace.save(tab)
    expect(await Promise.all([first, second])).toEqual([true, true])
    expect(fakes.dialogs.asked).toEqual([])
    expect(fakes.disk.get('/w/a.js')?.text).toBe('three')
    expect(tab.dirty).toBe(false)
  })

  it('shows a failed write and changes nothing', async () => {
    const fakes = withDisk({ '/w/a.js': 'one' })
    const tab = await openedTab(fakes, '/w/a.js')
    fakes.requests.handlers.writeFile = () => {
      throw new Error('Permission denied.')
    }
    tab.code = 'x'
    expect(await fakes.workspace.save(tab)).toBe(false)
    expect(fakes.dialogs.asked).toEqual([{ kind: 'alert', title: 'Could not save', message: 'Permission denied.' }])
    expect(tab).toMatchObject({ filePath: '/w/a.js', disk: 'one', mtime: 1 })
  })
})

describe('export', () => {
  const entries: OutputEntry[] = [
    {
      id: 1,
      key: '1:log:0',
      line: 1,
      kind: 'log',
      values: [
        { t: 'string', v: 'hi' },
        { t: 'number', v: '2' },
      ],
    },
    { id: 2, key: '2:expr:0', line: 2, kind: 'expr', values: [{ t: 'string', v: 'hi' }] },
    { id: 3, key: 'lost', line: null, kind: 'error', msg: { id: 'engineLost' } },
    { id: 4, key: '3:error:0', line: 3, kind: 'error', text: 'Error: x', msg: { id: 'notAKey' } },
    { id: 5, key: '4:note:0', line: 4, kind: 'note' },
  ]

  it('writes one line per entry: display text, else values with console strings bare', () => {
    expect(outputText(entries, (entry) => (entry.msg?.id === 'engineLost' ? 'The engine stopped' : entry.text))).toBe(
      "hi 2\n'hi'\nThe engine stopped\nError: x\n\n",
    )
    expect(outputText([], () => undefined)).toBe('\n')
  })

  it.each([
    ['a/b: c?.js', 'output', 'ab c.js.txt'],
    ['  ////  ', 'output', 'output.txt'],
    ['Olá 世界_1-2', 'saida', 'Olá 世界_1-2.txt'],
  ])('names %j as %j', (title, fallback, name) => {
    expect(exportName(title, fallback)).toBe(name)
  })

  it('writes the output to the picked path and asks before replacing a file it refuses', async () => {
    const fakes = withDisk()
    const tab = fakes.workspace.add(fakes.workspace.makeTab({ name: '//' }))
    fakes.picked.push('/w/out.txt')
    await fakes.workspace.exportOutput(tab)
    expect(fakes.pickers).toEqual([{ kind: 'export', defaultPath: 'output.txt' }])
    expect(fakes.requests.of('writeFile')).toEqual([{ path: '/w/out.txt', text: '\n' }])
    fakes.requests.handlers.writeFile = ({ path, force }) => ({ path, mtime: null, conflict: !force })
    fakes.picked.push('/w/out.txt')
    fakes.dialogs.replies.push('cancel')
    await fakes.workspace.exportOutput(tab)
    expect(fakes.requests.of('writeFile')).toHaveLength(2)
    fakes.picked.push('/w/out.txt')
    fakes.dialogs.replies.push('yes')
    await fakes.workspace.exportOutput(tab)
    expect(fakes.requests.of('writeFile').at(-1)).toEqual({ path: '/w/out.txt', text: '\n', force: true })
  })

  it('shows a failed export', async () => {
    const fakes = withDisk()
    fakes.requests.handlers.writeFile = () => {
      throw new Error('Permission denied.')
    }
    fakes.picked.push('/x.txt')
    await fakes.workspace.exportOutput(fakes.workspace.add())
    expect(fakes.dialogs.asked).toEqual([{ kind: 'alert', title: 'Could not export', message: 'Permission denied.' }])
  })
})

describe('working directory and disk sync', () => {
  it('takes the engine’s form of an accepted folder and runs; keeps the old one when refused', async () => {
    const fakes = withDisk({ '/w/a.js': 'x' })
    const tab = await openedTab(fakes, '/w/a.js')
    fakes.picked.push('/w/sub/', '/not/dir')
    await fakes.workspace.setWorkdir(tab)
    expect(fakes.pickers.at(-1)).toEqual({ kind: 'folder', defaultPath: '/w' })
    expect(tab.cwd).toBe('/w/sub')
    expect(fakes.engine.ops('run').at(-1)).toMatchObject({ cwd: '/w/sub' })
    await fakes.workspace.setWorkdir(tab)
    expect(tab.cwd).toBe('/w/sub')
    expect(fakes.dialogs.asked).toEqual([{ kind: 'alert', title: 'Invalid directory', message: 'Not a directory.' }])
  })

  it.each<[string, boolean, string | undefined, object]>([
    ['a clean tab takes the file', false, 'disk', { code: 'disk', disk: 'disk', mtime: 1, dirty: false }],
    ['a dirty tab keeps its code and time', true, 'disk', { code: 'mine', disk: 'disk', mtime: 0, dirty: true }],
    ['a dirty tab equal to the file is clean', true, 'mine', { code: 'mine', disk: 'mine', dirty: false }],
    ['an unreadable file makes the tab dirty', false, undefined, { code: 'mine', disk: null, mtime: 0, dirty: true }],
  ])('%s', async (_, keepCode, onDisk, expected) => {
    const fakes = withDisk(onDisk === undefined ? {} : { '/w/a.js': onDisk })
    const tab = fakes.workspace.makeTab({ code: 'mine', filePath: '/w/a.js', mtime: 0 })
    await fakes.workspace.syncDisk(tab, keepCode)
    expect(tab).toMatchObject(expected)
  })
})

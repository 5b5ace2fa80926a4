// @vitest-environment happy-dom
import { afterEach, describe, expect, it, vi } from 'vitest'
import { createNativeAdapters, type NativeDeps } from './native'
import type { DialogRequest, DialogResult } from './dialogs.svelte'
import type { HostBridge } from './host'

const texts: Record<string, string> = {
  ok: 'OK',
  cancel: 'Cancel',
  openFile: 'Open file',
  saveFile: 'Save as',
  workdir: 'Working directory',
  jsFiles: 'JavaScript and TypeScript',
  textFiles: 'Text files',
  allFiles: 'All files',
}

function fakeHost(answers: Record<string, unknown> = {}) {
  const calls: [string, unknown][] = []
  const handlers = new Map<string, (payload: unknown) => void>()
  const host: HostBridge = {
    async invoke(command, args) {
      calls.push([command, args])
      return answers[command]
    },
    async listen(event, handler) {
      calls.push([`listen ${event}`, undefined])
      handlers.set(event, handler)
      return () => {
        calls.push([`unlisten ${event}`, undefined])
        handlers.delete(event)
      }
    },
  }
  const emit = (event: string, payload: unknown) => handlers.get(event)?.(payload)
  return { host, calls, emit, requestClose: () => emit('close-requested', undefined) }
}

function adapters(overrides: Partial<NativeDeps> = {}) {
  const asked: DialogRequest[] = []
  let answer: DialogResult = { id: 'cancel', value: '' }
  const native = createNativeAdapters({
    host: null,
    showDialog: async (request) => {
      asked.push(request)
      return answer
    },
    translate: (key) => texts[key],
    document,
    clipboard: undefined,
    closeHookTimeoutMs: 3000,
    ...overrides,
  })
  return { native, asked, answerWith: (result: DialogResult) => (answer = result) }
}

const scriptFilters = [
  { name: 'JavaScript and TypeScript', extensions: ['js', 'mjs', 'cjs', 'jsx', 'ts', 'mts', 'cts', 'tsx'] },
  { name: 'All files', extensions: ['*'] },
]

const textFilters = [
  { name: 'Text files', extensions: ['txt'] },
  { name: 'All files', extensions: ['*'] },
]

afterEach(() => {
  vi.useRealTimers()
  document.body.innerHTML = ''
})

describe('path pickers in the desktop host', () => {
  it.each([
    ['save', '', 'plugin:dialog|save', { filters: scriptFilters }],
    ['save', '/w/a.ts', 'plugin:dialog|save', { filters: scriptFilters, defaultPath: '/w/a.ts' }],
    ['export', 'out.txt', 'plugin:dialog|save', { filters: textFilters, defaultPath: 'out.txt' }],
    ['open', '', 'plugin:dialog|open', { filters: scriptFilters, directory: false, multiple: false }],
    ['folder', '/w', 'plugin:dialog|open', { directory: true, multiple: false, defaultPath: '/w' }],
  ] as const)('%s with default %j', async (kind, defaultPath, command, options) => {
    const { host, calls } = fakeHost({ [command]: '/chosen' })
    const { native } = adapters({ host })
    await expect(native.pickPath(kind, defaultPath)).resolves.toBe('/chosen')
    expect(calls).toEqual([[command, { options }]])
  })

  it('answers null when the native dialog was cancelled', async () => {
    const { host } = fakeHost({ 'plugin:dialog|open': null })
    await expect(adapters({ host }).native.pickPath('open', '')).resolves.toBeNull()
  })
})

describe('path pickers in the page', () => {
  it.each([
    ['folder', { id: 'ok', value: '  /home/me/work ' }, '/home/me/work'],
    ['folder', { id: 'ok', value: '   ' }, null],
    ['open', { id: 'cancel', value: '/x' }, null],
    ['save', { id: 'ok', value: 'out.txt' }, 'out.txt'],
  ] as const)('%s answered %j gives %j', async (kind, result, path) => {
    const { native, answerWith } = adapters()
    answerWith(result)
    await expect(native.pickPath(kind, '/home/me')).resolves.toBe(path)
  })

  it('asks with a titled dialog holding the default path', async () => {
    const { native, asked } = adapters()
    await native.pickPath('folder', '/home/me')
    expect(asked).toEqual([
      {
        title: 'Working directory',
        input: '/home/me',
        buttons: [
          { id: 'ok', label: 'OK', primary: true },
          { id: 'cancel', label: 'Cancel' },
        ],
      },
    ])
  })
})

describe('window actions', () => {
  it.each([
    ['minimize', [['plugin:window|minimize', undefined]]],
    ['toggleMaximize', [['plugin:window|toggle_maximize', undefined]]],
    ['close', [['plugin:window|close', undefined]]],
    [
      'fullscreen',
      [
        ['plugin:window|is_fullscreen', undefined],
        ['plugin:window|set_fullscreen', { value: false }],
      ],
    ],
  ] as const)('%s in the desktop host', async (name, expected) => {
    const { host, calls } = fakeHost({ 'plugin:window|is_fullscreen': true })
    await adapters({ host }).native.windowAction(name)
    expect(calls).toEqual(expected)
  })

  it('outside the host only toggles the document full screen', async () => {
    const requestFullscreen = vi.fn(async () => {})
    document.documentElement.requestFullscreen = requestFullscreen
    const { native } = adapters()
    await native.windowAction('minimize')
    await native.windowAction('close')
    expect(requestFullscreen).not.toHaveBeenCalled()
    await native.windowAction('fullscreen')
    expect(requestFullscreen).toHaveBeenCalledOnce()
  })

  it('lets a refused window command reject', async () => {
    const host: HostBridge = {
      invoke: () => Promise.reject(new Error('Command plugin:window|minimize not allowed by ACL')),
      listen: vi.fn(),
    }
    await expect(adapters({ host }).native.windowAction('minimize')).rejects.toThrow('not allowed by ACL')
  })
})

describe('the maximised state', () => {
  it('is told now and at every change, until the watch ends', async () => {
    const { host, calls, emit } = fakeHost({ 'plugin:window|is_maximized': true })
    const seen: boolean[] = []
    const stop = await adapters({ host }).native.watchMaximized((value) => seen.push(value))
    emit('window-state', { maximized: false, fullscreen: false })
    emit('window-state', { maximized: true, fullscreen: false })
    emit('window-state', null)
    stop()
    emit('window-state', { maximized: true, fullscreen: false })
    expect(seen).toEqual([true, false, true, false])
    expect(calls.map(([command]) => command)).toEqual([
      'listen window-state',
      'plugin:window|is_maximized',
      'unlisten window-state',
    ])
  })

  it('is never maximised outside the desktop host', async () => {
    const seen: boolean[] = []
    const stop = await adapters().native.watchMaximized((value) => seen.push(value))
    stop()
    expect(seen).toEqual([])
  })
})

describe('close guard', () => {
  const destroyed = (calls: [string, unknown][]) => calls.some(([command]) => command === 'plugin:window|destroy')

  it.each([
    ['answers true', async () => true, true],
    ['answers false', async () => false, false],
    ['rejects', async () => Promise.reject(new Error('save failed')), true],
    [
      'throws at once',
      () => {
        throw new Error('broken')
      },
      true,
    ],
  ])('closes the window when the hook %s: %s', async (_, hook, closes) => {
    const { host, calls, requestClose } = fakeHost()
    await adapters({ host }).native.guardClose(hook as () => Promise<boolean>)
    expect(calls).toEqual([['listen close-requested', undefined]])
    requestClose()
    await vi.waitFor(() => expect(destroyed(calls)).toBe(closes))
    await new Promise((resolve) => setTimeout(resolve, 10))
    expect(destroyed(calls)).toBe(closes)
  })

  it('closes anyway when the hook takes longer than the time-out', async () => {
    vi.useFakeTimers()
    const { host, calls, requestClose } = fakeHost()
    await adapters({ host }).native.guardClose(() => new Promise(() => {}))
    requestClose()
    await vi.advanceTimersByTimeAsync(2999)
    expect(destroyed(calls)).toBe(false)
    await vi.advanceTimersByTimeAsync(1)
    expect(destroyed(calls)).toBe(true)
  })

  it('waits past the time-out while the hook asks the user a question', async () => {
    vi.useFakeTimers()
    const { host, calls, requestClose } = fakeHost()
    let answer: (close: boolean) => void = () => {}
    const hook = () => new Promise<boolean>((resolve) => (answer = resolve))
    await adapters({ host, dialogShown: () => true }).native.guardClose(hook)
    requestClose()
    await vi.advanceTimersByTimeAsync(10_000)
    expect(destroyed(calls)).toBe(false)
    answer(true)
    await vi.advanceTimersByTimeAsync(0)
    expect(destroyed(calls)).toBe(true)
  })

  it('gives up on a hook that hangs once its question is gone', async () => {
    vi.useFakeTimers()
    const { host, calls, requestClose } = fakeHost()
    let shown = true
    await adapters({ host, dialogShown: () => shown }).native.guardClose(() => new Promise(() => {}))
    requestClose()
    await vi.advanceTimersByTimeAsync(6000)
    expect(destroyed(calls)).toBe(false)
    shown = false
    await vi.advanceTimersByTimeAsync(3000)
    expect(destroyed(calls)).toBe(true)
  })

  it('asks one question at a time: a request while it is shown leaves it, a later one asks again', async () => {
    const { host, calls, requestClose } = fakeHost()
    const answers: ((close: boolean) => void)[] = []
    const hook = vi.fn(() => new Promise<boolean>((resolve) => answers.push(resolve)))
    await adapters({ host, dialogShown: () => answers.length > 0 }).native.guardClose(hook)
    requestClose()
    await vi.waitFor(() => expect(hook).toHaveBeenCalledOnce())
    requestClose()
    await new Promise((resolve) => setTimeout(resolve, 10))
    expect(hook).toHaveBeenCalledOnce()
    answers.pop()!(false)
    await new Promise((resolve) => setTimeout(resolve, 10))
    expect(destroyed(calls)).toBe(false)
    requestClose()
    await vi.waitFor(() => expect(hook).toHaveBeenCalledTimes(2))
    expect(destroyed(calls)).toBe(false)
  })

  it('closes at once when asked again while the hook still works without a question', async () => {
    const { host, calls, requestClose } = fakeHost()
    const hook = vi.fn(() => new Promise<boolean>(() => {}))
    await adapters({ host, dialogShown: () => false }).native.guardClose(hook)
    requestClose()
    requestClose()
    await vi.waitFor(() => expect(destroyed(calls)).toBe(true))
    expect(hook).toHaveBeenCalledOnce()
  })

  it('subscribes nothing outside the host', async () => {
    const hook = vi.fn(async () => true)
    await adapters().native.guardClose(hook)
    expect(hook).not.toHaveBeenCalled()
  })
})

describe('copying text', () => {
  it('uses the clipboard when it works', async () => {
    const writeText = vi.fn(async () => {})
    await expect(adapters({ clipboard: { writeText } }).native.copyText('hello')).resolves.toBe(true)
    expect(writeText).toHaveBeenCalledWith('hello')
  })

  it.each([
    ['inside the open dialog', true, true],
    ['in the body', false, false],
  ])('falls back to the copy command %s and gives the focus back', async (_, withDialog, copyWorks) => {
    document.body.innerHTML = withDialog
      ? '<div role="dialog"><button id="b">x</button></div>'
      : '<button id="b">x</button>'
    const button = document.getElementById('b')!
    button.focus()
    const seen: { parent: string | null; text: string }[] = []
    document.execCommand = vi.fn(() => {
      const area = document.querySelector('textarea')!
      seen.push({ parent: area.parentElement!.getAttribute('role'), text: area.value })
      return copyWorks
    })
    const clipboard = { writeText: () => Promise.reject(new Error('not allowed')) }
    await expect(adapters({ clipboard }).native.copyText('log text')).resolves.toBe(copyWorks)
    expect(seen).toEqual([{ parent: withDialog ? 'dialog' : null, text: 'log text' }])
    expect(document.querySelector('textarea')).toBeNull()
    expect(document.activeElement).toBe(button)
  })

  it('answers false when the copy command throws', async () => {
    document.execCommand = () => {
      throw new Error('unsupported')
    }
    await expect(adapters().native.copyText('x')).resolves.toBe(false)
  })
})

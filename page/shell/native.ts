// What only the desktop host can do (file dialogs, window actions, the close
// guard, the clipboard), each with a plain in-page stand-in elsewhere.

import { desktopHost, type HostBridge } from './host'
import { dialogQueue, showDialog, type DialogRequest, type DialogResult } from './dialogs.svelte'
import { translate, type MessageKey } from './i18n.svelte'

/** What a path is picked for: a script to open or save, a text file for exported output, a folder. */
export type PathKind = 'open' | 'save' | 'export' | 'folder'
export type WindowActionName = 'fullscreen' | 'minimize' | 'toggleMaximize' | 'close'
export type CloseHook = () => Promise<boolean>

export interface NativeDeps {
  host: HostBridge | null
  showDialog: (request: DialogRequest) => Promise<DialogResult>
  translate: (key: MessageKey) => string
  document: Document
  clipboard: Pick<Clipboard, 'writeText'> | undefined
  /** How long a close waits for the hook before the window closes anyway. */
  closeHookTimeoutMs: number
  /** Whether an in-page dialog is waiting for the user. */
  dialogShown?: () => boolean
}

const scriptExtensions = ['js', 'mjs', 'cjs', 'jsx', 'ts', 'mts', 'cts', 'tsx']

const pathDialogTitles: Record<PathKind, MessageKey> = {
  open: 'openFile',
  save: 'saveFile',
  export: 'saveFile',
  folder: 'workdir',
}

const windowCommands: Record<Exclude<WindowActionName, 'fullscreen'>, string> = {
  minimize: 'plugin:window|minimize',
  toggleMaximize: 'plugin:window|toggle_maximize',
  close: 'plugin:window|close',
}

export function createNativeAdapters(deps: NativeDeps) {
  const { host, translate } = deps

  // Made at each call, so the names follow the interface language.
  function fileFilters(name: MessageKey, extensions: string[]) {
    return [
      { name: translate(name), extensions },
      { name: translate('allFiles'), extensions: ['*'] },
    ]
  }

  function nativeDialogOptions(kind: PathKind, defaultPath: string) {
    const chosen = defaultPath ? { defaultPath } : {}
    if (kind === 'folder') return { directory: true, multiple: false, ...chosen }
    if (kind === 'export') return { filters: fileFilters('textFiles', ['txt']), ...chosen }
    const filters = fileFilters('jsFiles', scriptExtensions)
    if (kind === 'open') return { filters, directory: false, multiple: false, ...chosen }
    return { filters, ...chosen }
  }

  async function askPathInPage(kind: PathKind, defaultPath: string): Promise<string | null> {
    const answer = await deps.showDialog({
      title: translate(pathDialogTitles[kind]),
      input: defaultPath,
      buttons: [
        { id: 'ok', label: translate('ok'), primary: true },
        { id: 'cancel', label: translate('cancel') },
      ],
    })
    const path = answer.value.trim()
    return answer.id === 'ok' && path ? path : null
  }

  /** The chosen path, or null when the user cancelled. */
  async function pickPath(kind: PathKind, defaultPath: string): Promise<string | null> {
    if (!host) return askPathInPage(kind, defaultPath)
    const command = kind === 'save' || kind === 'export' ? 'plugin:dialog|save' : 'plugin:dialog|open'
    return (await host.invoke(command, { options: nativeDialogOptions(kind, defaultPath) })) as string | null
  }

  // The document's copy command needs a selected text in the document; inside
  // a modal dialog the text area must sit in the dialog to keep the focus trap.
  function copyWithSelection(text: string): boolean {
    const doc = deps.document
    const focused = doc.activeElement as HTMLElement | null
    const area = doc.createElement('textarea')
    area.value = text
    area.style.position = 'fixed'
    area.style.opacity = '0'
    ;(doc.querySelector('[role="dialog"]') ?? doc.body).append(area)
    area.select()
    try {
      return doc.execCommand('copy')
    } catch {
      return false
    } finally {
      area.remove()
      focused?.focus?.()
    }
  }

  /** True when the text reached the clipboard; never fails. */
  async function copyText(text: string): Promise<boolean> {
    if (!deps.clipboard) return copyWithSelection(text)
    try {
      await deps.clipboard.writeText(text)
      return true
    } catch {
      return copyWithSelection(text)
    }
  }

  async function toggleFullscreen(): Promise<void> {
    if (host) {
      const fullscreen = await host.invoke('plugin:window|is_fullscreen')
      await host.invoke('plugin:window|set_fullscreen', { value: !fullscreen })
      return
    }
    const doc = deps.document
    if (doc.fullscreenElement) await doc.exitFullscreen()
    else await doc.documentElement.requestFullscreen()
  }

  async function windowAction(name: WindowActionName): Promise<void> {
    if (name === 'fullscreen') return toggleFullscreen()
    if (host) await host.invoke(windowCommands[name])
  }

  /**
   * Calls `onChange` with whether the window is maximised: with its state now, then at
   * every change, whoever made it (a button, the title bar, the window manager).
   * Outside the desktop host it never is. Gives the function that ends the watch.
   */
  async function watchMaximized(onChange: (maximized: boolean) => void): Promise<() => void> {
    if (!host) return () => {}
    const stop = await host.listen('window-state', (state) =>
      onChange((state as { maximized?: unknown } | null)?.maximized === true),
    )
    onChange((await host.invoke('plugin:window|is_maximized')) === true)
    return stop
  }

  // A hook that fails or hangs must not keep the user from closing the window.
  // One that waits for the user's answer to a question (save failed: close
  // anyway?) is not hanging, so the time-out starts again while one is shown.
  function closeAllowed(hook: CloseHook): Promise<boolean> {
    let timer: ReturnType<typeof setTimeout> | undefined
    const giveUp = new Promise<boolean>((resolve) => {
      const expire = () => {
        if (deps.dialogShown?.()) timer = setTimeout(expire, deps.closeHookTimeoutMs)
        else resolve(true)
      }
      timer = setTimeout(expire, deps.closeHookTimeoutMs)
    })
    const answer = Promise.resolve()
      .then(hook)
      .catch(() => true)
    return Promise.race([answer, giveUp]).finally(() => clearTimeout(timer))
  }

  /**
   * Lets `hook` run (and answer whether to close) before the window closes. One close
   * at a time: asked again while the hook still works, the user insists and the window
   * closes; asked again while a question is shown, the question stands.
   */
  async function guardClose(hook: CloseHook): Promise<void> {
    if (!host) return
    let closing = false
    await host.listen('close-requested', async () => {
      if (closing) {
        if (!deps.dialogShown?.()) await host.invoke('plugin:window|destroy')
        return
      }
      closing = true
      try {
        if (await closeAllowed(hook)) await host.invoke('plugin:window|destroy')
      } finally {
        closing = false
      }
    })
  }

  return { pickPath, copyText, windowAction, watchMaximized, guardClose }
}

const adapters = createNativeAdapters({
  host: desktopHost,
  showDialog,
  translate,
  document: globalThis.document,
  clipboard: globalThis.navigator?.clipboard,
  closeHookTimeoutMs: 5000,
  dialogShown: () => dialogQueue.list.length > 0,
})

export const { pickPath, copyText, windowAction, watchMaximized, guardClose } = adapters

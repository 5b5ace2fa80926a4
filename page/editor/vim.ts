import type { editor } from 'monaco-editor'

interface VimApi {
  defineEx(name: string, prefix: string, run: () => void): void
}

export interface VimHandlers {
  save(): void
  close(): void
}

/**
 * Starts Vim keys on `editor`, loading monaco-vim on first use; answers the
 * disposer that stops them and empties the status area. Ex commands are global
 * to the emulation, so the latest start's handlers serve every editor.
 */
export async function startVim(
  target: editor.IStandaloneCodeEditor,
  statusNode: HTMLElement,
  handlers: VimHandlers,
): Promise<() => void> {
  const { initVimMode, VimMode } = await import('monaco-vim')
  // The package declares no type for its Vim object.
  const vim = (VimMode as unknown as { Vim: VimApi }).Vim
  vim.defineEx('write', 'w', () => handlers.save())
  vim.defineEx('quit', 'q', () => handlers.close())
  const mode = initVimMode(target, statusNode)
  return () => {
    mode.dispose()
    statusNode.replaceChildren()
  }
}

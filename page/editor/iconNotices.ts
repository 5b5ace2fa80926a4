import { getIconRegistry } from 'monaco-editor/esm/vs/platform/theme/common/iconRegistry.js'

interface Notices {
  fire(): void
}

/**
 * Runs `load` with the editor package's icon change notices held, and gives one
 * notice after it, if any was held. Once the editor's theme exists, each notice has
 * it write its whole style sheet again, and a module of features registers dozens
 * of icons as it is read.
 */
export async function withIconNoticesHeld<T>(load: () => Promise<T>): Promise<T> {
  const notices = (getIconRegistry() as unknown as { _onDidChange: Notices })._onDidChange
  let held = false
  notices.fire = () => (held = true)
  try {
    return await load()
  } finally {
    delete (notices as Partial<Notices>).fire
    if (held) notices.fire()
  }
}

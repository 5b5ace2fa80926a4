// The editor's own interface texts must be set before any editor code loads.
// The editor provides its loaders in ../editor/messageLoaders.ts; it is found
// by file name rather than imported, so the entry chunk holds no editor code
// and the page builds before that file exists.

import type { LanguageId } from '../shell/language'

export type EditorMessageLoaders = Partial<Record<LanguageId, () => Promise<unknown>>>

const loaderModules = import.meta.glob<{ editorMessageLoaders: EditorMessageLoaders }>('../editor/messageLoaders.ts')

export async function loadEditorTexts(language: LanguageId): Promise<void> {
  const loadModule = Object.values(loaderModules)[0]
  if (!loadModule) return
  const { editorMessageLoaders } = await loadModule()
  await editorMessageLoaders[language]?.()
}

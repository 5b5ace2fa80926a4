import * as monaco from 'monaco-editor'
import { WorkerManager } from 'monaco-editor/esm/vs/languages/features/typescript/workerManager.js'
import { conf, language } from 'monaco-editor/esm/vs/languages/definitions/typescript/typescript.js'
import { FontMeasurements } from 'monaco-editor/esm/vs/editor/browser/config/fontMeasurements.js'
import { FontInfo } from 'monaco-editor/esm/vs/editor/common/config/fontInfo.js'
import { engineClient } from '../shell/engine'
import { afterNextFrame } from './afterNextFrame'
import type { FontMetrics } from './fontMetrics'
import { withIconNoticesHeld } from './iconNotices'
import { snippetCompletionProvider, type SnippetLike } from './snippetCompletions'
import { configureTypeScript, typeServiceDefaults } from './languageSetup'
import { editorThemes } from './themeRegistry'
import { TypeService, type TypeFile } from './typeService'
import { waitBeforeWorker, type PatchableWorkerManager } from './workerManagerPatch'
import { getWorker } from './workers'

export { monaco }

/** The page's one TypeScript service set-up; it follows the shown tab. */
export const typeService = new TypeService({
  defaults: typeServiceDefaults(monaco.typescript.typescriptDefaults),
  packageTypes: (name) => engineClient().callKernel('packageTypes', { name }),
  loadNodeTypes: async () => {
    // The caret and the colours come first: with linting on, the worker is wanted as
    // the first model is made, and the typings, the heaviest code the page reads
    // after the editor's, wait until the editor has been drawn.
    await afterNextFrame()
    return (await import('virtual:nodetypes')).default
  },
})

let configured = false

/** Prepares the editor package once per page, before the first editor is made. */
export function setUpEditorCore(): void {
  if (configured) return
  configured = true
  ;(globalThis as { MonacoEnvironment?: monaco.Environment }).MonacoEnvironment = { getWorker }
  // Node tabs' first hover, completion or diagnostics already know Node's modules.
  waitBeforeWorker(WorkerManager.prototype as unknown as PatchableWorkerManager, () => typeService.nodeTypesReady())
  // Every tab is TypeScript. The package would fetch its colouring rules only when the
  // editor first draws, and draw the code once more in colour after that round trip;
  // set up now, they colour the editor's first frame.
  monaco.languages.setMonarchTokensProvider('typescript', language)
  monaco.languages.setLanguageConfiguration('typescript', conf)
  configureTypeScript(monaco.typescript.typescriptDefaults)
  editorThemes.connect({
    defineTheme: (name, definition) =>
      monaco.editor.defineTheme(name, definition as monaco.editor.IStandaloneThemeData),
    setTheme: (name) => monaco.editor.setTheme(name),
  })
}

/**
 * Gives the editor package the metrics an earlier start measured its font at, as
 * its own provisional reading: it uses them at once and measures again a few
 * seconds later.
 */
export function restoreFontMetrics(metrics: FontMetrics): void {
  const info = new FontInfo(metrics, false)
  FontMeasurements._writeToCache(window, info, info, true)
}

/** The editor's reading of its font, if it measured it in this page rather than took it from a start before. */
export function measuredFontMetrics(editor: monaco.editor.ICodeEditor): FontMetrics | null {
  const info = editor.getOption(monaco.editor.EditorOption.fontInfo) as unknown as FontMetrics & { isTrusted: boolean }
  return info.isTrusted ? info : null
}

let features: Promise<typeof import('./editorFeatures')> | undefined

/**
 * The editor's features beyond showing, colouring and typing code, loaded once
 * per page after the next frame: the first editor is drawn before they are read.
 */
export function editorFeatures(): Promise<typeof import('./editorFeatures')> {
  features ??= afterNextFrame().then(() => withIconNoticesHeld(() => import('./editorFeatures')))
  return features
}

/** Offers the snippets that `getSnippets()` gives at the time of asking as completions. */
export function registerSnippetCompletions(getSnippets: () => readonly SnippetLike[]): monaco.IDisposable {
  const provider = snippetCompletionProvider(getSnippets, monaco.languages.CompletionItemKind.Snippet)
  return monaco.languages.registerCompletionItemProvider(['typescript', 'javascript'], provider)
}

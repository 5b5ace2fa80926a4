/// <reference types="node" />
import { readFileSync } from 'node:fs'
import { fileURLToPath } from 'node:url'
import type { Alias, Plugin } from 'vite'

const modules = fileURLToPath(new URL('../../node_modules/', import.meta.url))

/**
 * monaco-editor exports its files without the "esm/vs/" prefix that monaco-vim
 * imports, monaco-themes exports no theme files at all, and monaco-vim's browser
 * build is a UMD file expecting a global editor: point all three at the files,
 * so one editor core serves everything.
 */
export const monacoAliases: Alias[] = [
  { find: /^monaco-editor\/esm\/vs\//, replacement: `${modules}monaco-editor/esm/vs/` },
  { find: /^monaco-themes\/themes\//, replacement: `${modules}monaco-themes/themes/` },
  { find: /^monaco-vim$/, replacement: `${modules}monaco-vim/dist/index.mjs` },
]

const workerManager = /monaco-editor\/esm\/vs\/languages\/features\/typescript\/workerManager\.js$/
const bundledWorker = /new Worker\(new URL\('ts\.worker\.js', import\.meta\.url\), \{ type: "module" \}\)/

/**
 * A build step that replaces `from` by `to` in the package file that `file` matches,
 * and stops the build when `from` is no longer there: the package changed under it.
 */
function patch(name: string, file: RegExp, from: string | RegExp, to: string, what: string): Plugin {
  const found = (code: string) => (typeof from === 'string' ? code.includes(from) : from.test(code))
  return {
    name,
    enforce: 'pre',
    transform(code, id) {
      if (!file.test(id)) return null
      if (!found(code)) this.error(`${what} has changed; update this transform`)
      return code.replace(from, to)
    },
  }
}

/**
 * The TypeScript worker always comes from MonacoEnvironment.getWorker, but the
 * package's own fallback would make the bundler build a second, never-used
 * copy of it (about 7 MB). Replace the fallback with an error.
 */
export function dropBundledTypeScriptWorker(): Plugin {
  return patch(
    'drop-bundled-typescript-worker',
    workerManager,
    bundledWorker,
    '(() => { throw new Error("no TypeScript worker from MonacoEnvironment.getWorker") })()',
    'the TypeScript worker fallback',
  )
}

const languageFeatures = /monaco-editor\/esm\/vs\/languages\/features\/typescript\/languageFeatures\.js$/
const validationStart = `  async _doValidate(model) {
    const worker = await this._worker(model.uri);
    if (model.isDisposed()) {
      return;
    }
    const promises = [];
    const { noSyntaxValidation, noSemanticValidation, noSuggestionDiagnostics } = this._defaults.getDiagnosticsOptions();
`
const validationAsked = `  async _doValidate(model) {
    const { noSyntaxValidation, noSemanticValidation, noSuggestionDiagnostics } = this._defaults.getDiagnosticsOptions();
    if (noSyntaxValidation && noSemanticValidation && noSuggestionDiagnostics) {
      editor.setModelMarkers(model, this._selector, []);
      return;
    }
    const worker = await this._worker(model.uri);
    if (model.isDisposed()) {
      return;
    }
    const promises = [];
`

/**
 * The editor's diagnostics start the TypeScript worker for every model, and only
 * then look whether any diagnostics are wanted. With them all off (the linting
 * setting's default) the worker, about 60 MiB of the page's process, would run for
 * nothing until the user first asks for a completion or a hover: look first.
 */
export function validateOnlyWhenAsked(): Plugin {
  return patch(
    'validate-only-when-asked',
    languageFeatures,
    validationStart,
    validationAsked,
    'the diagnostics adapter',
  )
}

const editorWorkerService = /monaco-editor\/esm\/vs\/editor\/browser\/services\/editorWorkerService\.js$/
const editorWorkerKept = 'const STOP_WORKER_DELTA_TIME_MS = 5 * 60 * 1000;'

/**
 * The generic editor worker (links, word ranges) works for a moment about a second
 * after an edit, then idles; the editor package keeps it for five minutes, about
 * 7 MiB of the page's process. It starts again in a few tens of milliseconds, off
 * the page's thread, when next wanted: end it once it has been idle for 5 s.
 */
export function endIdleEditorWorkerSooner(): Plugin {
  return patch(
    'end-idle-editor-worker-sooner',
    editorWorkerService,
    editorWorkerKept,
    'const STOP_WORKER_DELTA_TIME_MS = 5 * 1000;',
    'the editor worker keeper',
  )
}

/**
 * The editor package's two lists of everything it holds, each with a line that
 * shows the list is still the one this transform knows: the entry, and the list
 * that the TypeScript service's worker helper imports, which brings every editor
 * contribution once more.
 */
const editorLists = [
  { file: /monaco-editor\/esm\/vs\/index\.js$/, mark: 'languages/features/typescript/register.js' },
  { file: /monaco-editor\/esm\/vs\/internal\/common\/workers\.js$/, mark: 'editor/editor.api.js' },
]

/**
 * Editor contributions that can never act in the page: no diff editor is made, the
 * minimap (where section headers show) is off, suggestions are never shown inline,
 * and no language of the page offers inline completions, code lenses or semantic
 * tokens. They are about a tenth of the editor's code, read at every start.
 */
export const idleContributions = [
  'browser/widget/diffEditor/diffEditor.contribution',
  'contrib/diffEditorBreadcrumbs/',
  'contrib/sectionHeaders/',
  'contrib/inlineCompletions/browser/inlineCompletions.contribution',
  'contrib/suggest/browser/suggestInlineCompletions',
  'contrib/codelens/',
  'contrib/semanticTokens/',
]

/**
 * The lines of the editor package's entry that bring what no model of the page
 * uses: the language client, the CSS, HTML and JSON language services with their
 * workers, and the idle contributions. Every tab is TypeScript; every other
 * editor feature and every language's colours stay.
 */
export function unusedEntryLine(line: string): boolean {
  return (
    /monaco-lsp-client|\bas lsp\b|languages\/features\/(css|html|json)\/|_(css|html|json)_register_ts/.test(line) ||
    (line.startsWith('import ') && idleContributions.some((path) => line.includes(path)))
  )
}

/**
 * The lines of the editor package's lists that bring the editor's features beyond
 * showing, colouring and typing code: its contributions (find, completion, hover,
 * the context menu and the rest) and the standalone editor's own (the command
 * palette, go to line, references). The editor is drawn without them, and they
 * load right after (`virtual:editor-features`).
 */
export function laterFeatureLine(line: string): boolean {
  return line.startsWith('import ') && /\/contrib\/|\/standalone\/browser\/|\/features\/find\//.test(line)
}

/** The editor package's file that `part` names, as a module's id ends. */
const packageFile = (part: string) => `/monaco-editor/esm/vs/editor/${part}.js`

/**
 * Imports of the standalone editor's modules that no editor of the page uses: the
 * diff editors (no diff is shown) and the GPU renderer (drawn only when an editor
 * asks for it). Each becomes a class that fails if made, so that their code, about
 * 0.3 MB, is not read at every start.
 */
const unusedImports = [
  {
    file: 'standalone/browser/standaloneCodeEditor',
    name: 'DiffEditorWidget',
    from: '../../browser/widget/diffEditor/diffEditorWidget.js',
  },
  {
    file: 'standalone/browser/standaloneEditor',
    name: 'MultiDiffEditorWidget',
    from: '../../browser/widget/multiDiffEditor/multiDiffEditorWidget.js',
  },
  { file: 'browser/view', name: 'ViewGpuContext', from: './gpu/viewGpuContext.js' },
  { file: 'browser/view', name: 'ViewLinesGpu', from: './viewParts/viewLinesGpu/viewLinesGpu.js' },
  { file: 'browser/view', name: 'RulersGpu', from: './viewParts/rulersGpu/rulersGpu.js' },
  { file: 'browser/view', name: 'GpuMarkOverlay', from: './viewParts/gpuMark/gpuMark.js' },
]

/**
 * The quick input (the command palette's box) and the list service (which keeps
 * track of lists and trees, and brings their code) are wanted only by later
 * features: their services come with them (`editorFeatures.ts`).
 */
const laterServiceLines = [
  {
    file: 'standalone/browser/standaloneServices',
    lines: [
      "import { StandaloneQuickInputService } from './quickInput/standaloneQuickInputService.js';",
      'registerSingleton(IQuickInputService, StandaloneQuickInputService, 0 /* InstantiationType.Eager */);',
      "import { ListService, IListService } from '../../../platform/list/browser/listService.js';",
      'registerSingleton(IListService, ListService, 0 /* InstantiationType.Eager */);',
    ],
  },
]

/**
 * Leaves out of the standalone editor's modules what the page never uses, and what
 * only its later features use, which the editor's first frame would otherwise wait
 * for; stops the build when a line it replaces is no longer there.
 */
export function slimStandaloneEditor(): Plugin {
  return {
    name: 'slim-standalone-editor',
    enforce: 'pre',
    transform(code, id) {
      let slim = code
      const replace = (line: string, by: string) => {
        if (!slim.includes(line)) this.error(`the editor package’s ${line} has changed; update this transform`)
        slim = slim.replace(line, by)
      }
      for (const { name, from } of unusedImports.filter(({ file }) => id.endsWith(packageFile(file))))
        replace(
          `import { ${name} } from '${from}';`,
          `const ${name} = class { constructor() { throw new Error('${name} is not part of this page'); } };`,
        )
      for (const { lines } of laterServiceLines.filter(({ file }) => id.endsWith(packageFile(file))))
        for (const line of lines) replace(line, '')
      return slim === code ? null : slim
    },
  }
}

const packageEntry = `${modules}monaco-editor/esm/vs/index.js`

/** The imports of the later features, as the package's entry names them, in its order. */
export function laterFeatureImports(entry: string): string[] {
  return entry
    .split('\n')
    .filter((line) => laterFeatureLine(line) && !unusedEntryLine(line))
    .map((line) => line.replace(/(['"])\.\//, '$1monaco-editor/esm/vs/'))
}

const featuresId = 'virtual:editor-features'

/** `virtual:editor-features`: the module that brings the later features. */
export function laterEditorFeatures(): Plugin {
  return {
    name: 'later-editor-features',
    resolveId: (id) => (id === featuresId ? `\0${featuresId}` : null),
    load(id) {
      if (id !== `\0${featuresId}`) return null
      const imports = laterFeatureImports(readFileSync(packageEntry, 'utf8'))
      if (imports.length === 0) this.error('the editor package’s entry has changed; update this transform')
      return imports.join('\n')
    },
  }
}

/**
 * The editor package's lists without what the page never uses (about 0.44 MB of
 * workers and 0.3 MB of contributions, of code read at every start), and without
 * the later features (0.9 MB), which `virtual:editor-features` brings.
 */
export function slimEditorEntry(): Plugin {
  return {
    name: 'slim-editor-entry',
    enforce: 'pre',
    transform(code, id) {
      const list = editorLists.find(({ file }) => file.test(id))
      if (!list) return null
      const kept = code.split('\n').filter((line) => !unusedEntryLine(line) && !laterFeatureLine(line))
      if (!kept.some((line) => line.includes(list.mark)))
        this.error('the editor package’s entry has changed; update this transform')
      return kept.join('\n')
    },
  }
}

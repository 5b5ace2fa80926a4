declare module 'monaco-themes/themes/*.json' {
  const theme: unknown
  export default theme
}

declare module 'monaco-editor/esm/vs/languages/features/typescript/ts.worker.js' {
  export const TypeScriptWorker: { prototype: object }
}

declare module 'monaco-editor/esm/vs/editor/editor.worker.js'

declare module 'virtual:monaco-pt' {
  const slots: (string | null)[]
  export default slots
}

declare module 'virtual:nodetypes' {
  const files: { filePath: string; content: string }[]
  export default files
}

declare module 'monaco-editor/esm/vs/nls/lang/*.js'

declare module 'monaco-editor/esm/vs/languages/definitions/typescript/typescript.js' {
  import type { languages } from 'monaco-editor'
  export const conf: languages.LanguageConfiguration
  export const language: languages.IMonarchLanguage
}

declare module 'monaco-editor/esm/vs/editor/contrib/find/browser/findWidget.js' {
  export const FindWidget: unknown
}

declare module 'monaco-editor/esm/vs/languages/features/typescript/workerManager.js' {
  export const WorkerManager: { prototype: object }
}

declare module 'virtual:editor-features'

declare module 'monaco-editor/esm/vs/editor/browser/editorExtensions.js' {
  export const EditorExtensionsRegistry: {
    getEditorContributions(): { id: string }[]
    getEditorActions(): {
      id: string
      label: string
      alias: string
      metadata: unknown
      precondition: unknown
      runEditorCommand(accessor: unknown, editor: unknown, args: unknown): unknown
    }[]
  }
}

declare module 'monaco-editor/esm/vs/editor/common/editorAction.js' {
  export class InternalEditorAction {
    constructor(
      id: string,
      label: string,
      alias: string,
      metadata: unknown,
      precondition: unknown,
      run: (args: unknown) => Promise<unknown>,
      contextKeyService: unknown,
    )
  }
}

declare module 'monaco-editor/esm/vs/platform/instantiation/common/extensions.js' {
  export function getSingletonServiceDescriptors(): [unknown, unknown][]
  export function registerSingleton(id: unknown, service: unknown, instantiation: 0 | 1): void
}

declare module 'monaco-editor/esm/vs/platform/quickinput/common/quickInput.js' {
  export const IQuickInputService: unknown
}

declare module 'monaco-editor/esm/vs/editor/standalone/browser/quickInput/standaloneQuickInputService.js' {
  export const StandaloneQuickInputService: unknown
}

declare module 'monaco-editor/esm/vs/platform/list/browser/listService.js' {
  export const IListService: unknown
  export const ListService: unknown
}

declare module 'monaco-editor/esm/vs/platform/theme/common/iconRegistry.js' {
  export function getIconRegistry(): unknown
}

declare module 'monaco-editor/esm/vs/editor/common/config/fontInfo.js' {
  export class FontInfo {
    constructor(metrics: import('./fontMetrics').FontMetrics, isTrusted: boolean)
  }
}

declare module 'monaco-editor/esm/vs/editor/browser/config/fontMeasurements.js' {
  export const FontMeasurements: {
    _writeToCache(targetWindow: Window, item: unknown, value: unknown, isRestored: boolean): void
  }
}

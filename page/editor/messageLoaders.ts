/**
 * Loaders of the editor's own interface texts, by start language. Each sets the
 * editor's global message table, which the editor reads once as its code loads,
 * so a loader must finish before any editor code is imported. English needs none.
 */
export const editorMessageLoaders: Record<string, () => Promise<void>> = {
  pt: async () => {
    const { default: table } = await import('virtual:monaco-pt')
    // The language tag stays unset: apart from its texts the editor stays English.
    ;(globalThis as { _VSCODE_NLS_MESSAGES?: unknown })._VSCODE_NLS_MESSAGES = table
  },
  // The package's own bundles set both the table and the language tag.
  es: async () => void (await import('monaco-editor/esm/vs/nls/lang/es.js')),
  ja: async () => void (await import('monaco-editor/esm/vs/nls/lang/ja.js')),
  zh: async () => void (await import('monaco-editor/esm/vs/nls/lang/zh-cn.js')),
}

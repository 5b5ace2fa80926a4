/// <reference types="node" />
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
 * The TypeScript worker always comes from MonacoEnvironment.getWorker, but the
 * package's own fallback would make the bundler build a second, never-used
 * copy of it (about 7 MB). Replace the fallback with an error.
 */
export function dropBundledTypeScriptWorker(): Plugin {
  return {
    name: 'drop-bundled-typescript-worker',
    enforce: 'pre',
    transform(code, id) {
      if (!workerManager.test(id)) return null
      if (!bundledWorker.test(code)) this.error('the TypeScript worker fallback has changed; update this transform')
      return code.replace(bundledWorker, '(() => { throw new Error("no TypeScript worker from MonacoEnvironment.getWorker") })()')
    },
  }
}

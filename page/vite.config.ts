import { defineConfig } from 'vitest/config'
import { svelte } from '@sveltejs/vite-plugin-svelte'
import {
  monacoAliases,
  dropBundledTypeScriptWorker,
  endIdleEditorWorkerSooner,
  slimEditorEntry,
  slimStandaloneEditor,
  laterEditorFeatures,
  validateOnlyWhenAsked,
} from './editor/build/monacoBuild'
import { generatedModules } from './editor/build/generatedModules'
import { pageWeightReport } from './editor/build/pageWeightReport'
import { preloadStartModules } from './editor/build/preloadStartModules'

// All-ASCII code is kept and parsed by the page's script engine one byte per
// character, not two: the page's code, and its workers' (the TypeScript worker's
// 6.9 MB among them).
const asciiOutput = { charset: 'ascii' } as const

export default defineConfig({
  plugins: [
    svelte(),
    dropBundledTypeScriptWorker(),
    validateOnlyWhenAsked(),
    endIdleEditorWorkerSooner(),
    slimEditorEntry(),
    slimStandaloneEditor(),
    laterEditorFeatures(),
    generatedModules(),
    preloadStartModules({
      run: ['/editor/messageLoaders.ts', '/frame/App.svelte'],
      fetch: ['/editor/CodeEditor.svelte'],
      fonts: ['bricolage-grotesque-latin-opsz-normal.woff2', 'jetbrains-mono-latin-400-normal.woff2'],
    }),
    pageWeightReport(),
  ],
  base: '/',
  resolve: {
    alias: monacoAliases,
    // Component tests mount Svelte's browser runtime, not its server one.
    ...(process.env.VITEST ? { conditions: ['browser'] } : {}),
  },
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    target: 'es2022',
    modulePreload: { polyfill: false },
    rolldownOptions: { output: asciiOutput },
    // The icon is a file of its own, which the document and the about box share.
    assetsInlineLimit: (file) => (file.endsWith('.svg') ? false : undefined),
  },
  worker: { format: 'iife', rolldownOptions: { output: asciiOutput } },
  test: {
    environment: 'node',
    include: ['**/*.test.ts'],
    exclude: ['node_modules/**', 'dist/**'],
  },
})

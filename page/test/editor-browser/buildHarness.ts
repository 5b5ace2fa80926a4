/// <reference types="node" />
import { build } from 'vite'
import { fileURLToPath } from 'node:url'

const pageRoot = fileURLToPath(new URL('../../', import.meta.url))

/** Builds the editor harness page with the page's own build settings into `outDir`. */
export async function buildHarness(outDir: string): Promise<void> {
  await build({
    root: pageRoot,
    configFile: `${pageRoot}vite.config.ts`,
    logLevel: 'warn',
    build: {
      outDir,
      emptyOutDir: true,
      rollupOptions: { input: `${pageRoot}test/editor-browser/index.html` },
    },
  })
}

/// <reference types="node" />
import { fileURLToPath } from 'node:url'
import type { Plugin } from 'vite'
import { installedMessageTexts, translatedSlots } from './editorMessageTexts'
import { nodeTypings } from './nodeTypings'
import { editorTextsPt } from '../messages/editorTextsPt'

const pageRoot = fileURLToPath(new URL('../../', import.meta.url))

/**
 * Slots of the Portuguese table: the editor's message list is longer, and the
 * messages past this index stay English.
 */
export const portugueseSlotCount = 1840

/** Modules made at build time from the installed packages. */
const generated: Record<string, () => unknown> = {
  'virtual:monaco-pt': () =>
    translatedSlots(installedMessageTexts(`${pageRoot}node_modules/monaco-editor`), editorTextsPt, portugueseSlotCount),
  'virtual:nodetypes': () => nodeTypings(pageRoot),
}

export function generatedModules(): Plugin {
  return {
    name: 'generated-modules',
    resolveId(id) {
      return Object.hasOwn(generated, id) ? `\0${id}` : null
    },
    load(id) {
      const name = id.startsWith('\0') ? id.slice(1) : ''
      if (!Object.hasOwn(generated, name)) return null
      return `export default ${JSON.stringify(generated[name]())}`
    },
  }
}

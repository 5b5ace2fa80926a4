import type { Plugin } from 'vite'
import { isPageBuild } from './pageWeightReport'

/**
 * The page's start imports two modules on demand, one after the other: the
 * editor's text loaders, then the application module with its style sheet. Named
 * in the start document, they are fetched and compiled while the entry module
 * runs, instead of each waiting for the one before; they still run in that order.
 * `sources` end the paths of the modules, as the page's own files name them.
 */
export function preloadStartModules(sources: string[]): Plugin {
  let base = '/'
  let pageBuild = false
  return {
    name: 'preload-start-modules',
    apply: 'build',
    configResolved(config) {
      base = config.base
      pageBuild = isPageBuild(config)
    },
    transformIndexHtml: {
      order: 'post',
      handler(_html, { bundle }) {
        if (!pageBuild) return []
        const outputs = Object.values(bundle ?? {})
        return sources.flatMap((source) => {
          const chunk = outputs.find((output) => output.type === 'chunk' && output.facadeModuleId?.endsWith(source))
          if (chunk?.type !== 'chunk') throw new Error(`the start module ${source} is not a chunk of its own`)
          return [
            {
              tag: 'link',
              attrs: { rel: 'modulepreload', crossorigin: true, href: base + chunk.fileName },
              injectTo: 'head',
            },
            // After the entry's style sheet, where the import would add it; the import then adds no second one.
            ...[...(chunk.viteMetadata?.importedCss ?? [])].map((css) => ({
              tag: 'link',
              attrs: { rel: 'stylesheet', crossorigin: true, href: base + css },
              injectTo: 'head' as const,
            })),
          ]
        })
      },
    },
  }
}

import type { HtmlTagDescriptor, Plugin, Rollup } from 'vite'
import { isPageBuild } from './pageWeightReport'

/**
 * The modules that the page's start imports on demand, each ending the path of a
 * module as the page's own files name it. `run`: the editor's text loaders, then
 * the application module with its style sheet, imported one after the other. Named
 * in the start document, they are fetched and compiled while the entry module runs,
 * instead of each waiting for the one before; they still run in that order.
 * `fetch`: the editor, imported only once the restored tab's run has shown its
 * result (or has taken too long). Its code, the page's largest, is fetched from
 * the start, after the modules and fonts above, but not compiled: compiling it
 * then would hold the result back, but its bytes, tens of milliseconds of
 * transfer in small pieces, no longer stand between the result and the caret.
 * `fonts`: the font files the first frame's text is drawn in, as their packages
 * name them. Requested with the start modules, they are there when the page
 * first lays out; a face that arrives later makes the page lay out and draw its
 * text again while the restored tab's result is on its way.
 */
export interface StartModules {
  run: string[]
  fetch: string[]
  fonts: string[]
}

function chunkOf(bundle: Rollup.OutputBundle | undefined, source: string): Rollup.OutputChunk {
  const chunk = Object.values(bundle ?? {}).find(
    (output) => output.type === 'chunk' && output.facadeModuleId?.endsWith(source),
  )
  if (chunk?.type !== 'chunk') throw new Error(`the start module ${source} is not a chunk of its own`)
  return chunk
}

function fontFile(bundle: Rollup.OutputBundle | undefined, name: string): string {
  const asset = Object.values(bundle ?? {}).find((output) => output.type === 'asset' && output.names.includes(name))
  if (!asset) throw new Error(`the start font ${name} is not in the build`)
  return asset.fileName
}

function link(attrs: Record<string, string | boolean>): HtmlTagDescriptor {
  return { tag: 'link', attrs: { crossorigin: true, ...attrs }, injectTo: 'head' }
}

export function preloadStartModules(modules: StartModules): Plugin {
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
        const styleSheets = (chunk: Rollup.OutputChunk) => [...(chunk.viteMetadata?.importedCss ?? [])]
        const run = modules.run.flatMap((source) => {
          const chunk = chunkOf(bundle, source)
          return [
            link({ rel: 'modulepreload', href: base + chunk.fileName }),
            // After the entry's style sheet, where the import would add it; the import then adds no second one.
            ...styleSheets(chunk).map((css) => link({ rel: 'stylesheet', href: base + css })),
          ]
        })
        const fetched = modules.fetch.flatMap((source) => {
          const chunk = chunkOf(bundle, source)
          return [
            link({ rel: 'preload', as: 'script', href: base + chunk.fileName }),
            ...styleSheets(chunk).map((css) => link({ rel: 'preload', as: 'style', href: base + css })),
          ]
        })
        const fonts = modules.fonts.map((name) =>
          link({ rel: 'preload', as: 'font', href: base + fontFile(bundle, name) }),
        )
        return [...run, ...fonts, ...fetched]
      },
    },
  }
}

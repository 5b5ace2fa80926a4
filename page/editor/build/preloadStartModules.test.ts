import { describe, expect, it } from 'vitest'
import type { HtmlTagDescriptor, ResolvedConfig, Rollup } from 'vite'
import { preloadStartModules } from './preloadStartModules'

type Hook = { handler: (html: string, context: { bundle: Rollup.OutputBundle }) => HtmlTagDescriptor[] }

function chunk(fileName: string, facadeModuleId: string, css: string[] = []): Rollup.OutputChunk {
  return {
    type: 'chunk',
    fileName,
    facadeModuleId,
    viteMetadata: { importedCss: new Set(css) },
  } as unknown as Rollup.OutputChunk
}

function asset(fileName: string, name: string): Rollup.OutputAsset {
  return { type: 'asset', fileName, names: [name] } as unknown as Rollup.OutputAsset
}

function startTags(bundle: Rollup.OutputBundle): HtmlTagDescriptor[] {
  const plugin = preloadStartModules({
    run: ['/frame/App.svelte'],
    fetch: ['/editor/CodeEditor.svelte'],
    fonts: ['mono-latin-400.woff2'],
  })
  ;(plugin.configResolved as (config: ResolvedConfig) => void)({
    base: '/',
    build: { rollupOptions: {} },
  } as ResolvedConfig)
  return (plugin.transformIndexHtml as unknown as Hook).handler('', { bundle })
}

describe('the start document', () => {
  const bundle = {
    'App.js': chunk('assets/App.js', '/page/frame/App.svelte', ['assets/App.css']),
    'CodeEditor.js': chunk('assets/CodeEditor.js', '/page/editor/CodeEditor.svelte', ['assets/CodeEditor.css']),
    'mono-latin-700.woff2': asset('assets/mono-latin-700-b2.woff2', 'mono-latin-700.woff2'),
    'mono-latin-400.woff2': asset('assets/mono-latin-400-a1.woff2', 'mono-latin-400.woff2'),
  }

  it('compiles the start modules, then fetches the fonts of the first frame and, last, the editor, fetched but not compiled', () => {
    const tags = startTags(bundle)
    expect(tags.map((tag) => tag.attrs)).toEqual([
      { rel: 'modulepreload', href: '/assets/App.js', crossorigin: true },
      { rel: 'stylesheet', href: '/assets/App.css', crossorigin: true },
      { rel: 'preload', as: 'font', href: '/assets/mono-latin-400-a1.woff2', crossorigin: true },
      { rel: 'preload', as: 'script', href: '/assets/CodeEditor.js', crossorigin: true },
      { rel: 'preload', as: 'style', href: '/assets/CodeEditor.css', crossorigin: true },
    ])
    expect(tags.every((tag) => tag.injectTo === 'head')).toBe(true)
  })

  it('refuses a build in which a named module is not a chunk of its own, or a named font is missing', () => {
    expect(() => startTags({ 'App.js': chunk('assets/App.js', '/page/frame/App.svelte') })).toThrow(/CodeEditor/)
    const { 'mono-latin-400.woff2': _, ...withoutFont } = bundle
    expect(() => startTags(withoutFont)).toThrow(/mono-latin-400/)
  })
})

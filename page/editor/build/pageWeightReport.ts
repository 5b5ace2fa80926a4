/// <reference types="node" />
import { readdirSync, readFileSync } from 'node:fs'
import { join, relative } from 'node:path'
import { brotliCompress, constants } from 'node:zlib'
import { promisify } from 'node:util'
import type { Plugin, ResolvedConfig } from 'vite'

const compress = promisify(brotliCompress)

function* filesUnder(dir: string): Generator<string> {
  for (const entry of readdirSync(dir, { withFileTypes: true })) {
    const path = join(dir, entry.name)
    if (entry.isDirectory()) yield* filesUnder(path)
    else yield path
  }
}

export interface FileWeight {
  path: string
  bytes: number
  compressed: number
}

/**
 * Sizes of every built file, raw and Brotli-compressed. Quality 9 keeps the
 * report quick; the embedded table compresses with its own setting, a few
 * percent smaller.
 */
export async function pageWeights(outDir: string): Promise<FileWeight[]> {
  const paths = [...filesUnder(outDir)].sort()
  return Promise.all(
    paths.map(async (path) => {
      const content = readFileSync(path)
      const packed = await compress(content, { params: { [constants.BROTLI_PARAM_QUALITY]: 9 } })
      return { path: relative(outDir, path), bytes: content.length, compressed: packed.length }
    }),
  )
}

export function formatWeights(weights: FileWeight[]): string {
  const total = (field: 'bytes' | 'compressed') => weights.reduce((sum, weight) => sum + weight[field], 0)
  const rows = weights.map((w) => `${String(w.bytes).padStart(10)} ${String(w.compressed).padStart(10)}  ${w.path}`)
  return [
    `${'bytes'.padStart(10)} ${'brotli'.padStart(10)}  file`,
    ...rows,
    `${String(total('bytes')).padStart(10)} ${String(total('compressed')).padStart(10)}  total of ${weights.length} files`,
  ].join('\n')
}

/** Whether a build is the page's own: builds of other entry pages (test harnesses) are not the product. */
export function isPageBuild(config: ResolvedConfig): boolean {
  return !config.build.rollupOptions.input
}

/** Prints the page's weight after each build of the page itself, so every change shows its cost. */
export function pageWeightReport(): Plugin {
  let outDir = ''
  let pageBuild = false
  return {
    name: 'page-weight-report',
    apply: 'build',
    configResolved(config) {
      outDir = config.build.outDir.startsWith('/') ? config.build.outDir : join(config.root, config.build.outDir)
      pageBuild = isPageBuild(config)
    },
    async closeBundle() {
      if (pageBuild) console.log(`\nPage weight:\n${formatWeights(await pageWeights(outDir))}`)
    },
  }
}

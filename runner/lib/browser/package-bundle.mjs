// Installed packages made ready for the browser: every package a run imports
// is bundled by esbuild from the shared package folder, all of a run's
// packages in one build so that a dependency they share is loaded once.
// Builds are kept per set of package names and versions.
import { readFile } from 'node:fs/promises'
import { isBuiltin } from 'node:module'
import { join } from 'node:path'
import { build } from 'esbuild'
import { packageName } from '../package-name.mjs'

const KEPT_BUILDS = 16
const ENTRY = 'tessik-entry'

/** Why a build failed: a Node.js module, a package that is not installed, or other text. */
function buildFailure(error, specifiers) {
  const messages = error?.errors ?? []
  for (const message of messages) {
    const name = /Could not resolve "([^"]+)"/.exec(message.text)?.[1]
    if (name && isBuiltin(name)) return { nodeOnly: name }
    if (name && specifiers.includes(name)) return { missing: name }
  }
  return { text: messages.map((message) => message.text).join('\n') || String(error?.message ?? error) }
}

async function installedVersion(packagesDir, specifier) {
  const path = join(packagesDir, 'node_modules', packageName(specifier), 'package.json')
  const manifest = await readFile(path, 'utf8').then(JSON.parse, () => null)
  return typeof manifest?.version === 'string' ? manifest.version : null
}

/**
 * Answers `bundle(specifiers)`: `{ files, modules }` where `files` maps
 * "modules/<file>" to its text and `modules` maps each specifier to its
 * file; or `{ nodeOnly }`, `{ missing }` or `{ text }` when it fails.
 */
export function createPackageBundler(packagesDir) {
  const builds = new Map()

  async function compile(specifiers) {
    try {
      const result = await build({
        entryPoints: specifiers.map((specifier, index) => ({ in: `${ENTRY}:${index}`, out: `m${index}` })),
        bundle: true,
        splitting: true,
        format: 'esm',
        platform: 'browser',
        write: false,
        outdir: '/modules',
        absWorkingDir: packagesDir,
        logLevel: 'silent',
        // What packages written for bundlers expect to find.
        define: { 'process.env.NODE_ENV': '"development"', global: 'globalThis' },
        plugins: [
          {
            name: 'entries',
            setup(builder) {
              builder.onResolve({ filter: new RegExp(`^${ENTRY}:`) }, (args) => ({ path: args.path, namespace: ENTRY }))
              builder.onLoad({ filter: /.*/, namespace: ENTRY }, (args) => {
                const specifier = specifiers[Number(args.path.slice(ENTRY.length + 1))]
                return {
                  contents: `import * as namespace from ${JSON.stringify(specifier)}\nexport { namespace }\n`,
                  resolveDir: packagesDir,
                  loader: 'js',
                }
              })
            },
          },
        ],
      })
      const files = new Map(
        result.outputFiles.map((file) => [`modules/${file.path.slice('/modules/'.length)}`, file.text]),
      )
      const modules = Object.fromEntries(specifiers.map((specifier, index) => [specifier, `modules/m${index}.js`]))
      return { files, modules }
    } catch (error) {
      return buildFailure(error, specifiers)
    }
  }

  return async function bundle(specifiers) {
    if (specifiers.length === 0) return { files: new Map(), modules: {} }
    const sorted = [...new Set(specifiers)].sort()
    const versions = await Promise.all(sorted.map((specifier) => installedVersion(packagesDir, specifier)))
    const key = JSON.stringify([sorted, versions])
    if (!builds.has(key)) {
      builds.set(key, compile(sorted))
      if (builds.size > KEPT_BUILDS) builds.delete(builds.keys().next().value)
    }
    const outcome = await builds.get(key)
    // A failure is not kept: the user may install the package next.
    if (!outcome.files) builds.delete(key)
    return outcome
  }
}

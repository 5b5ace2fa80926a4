// Runs in the browser runtime: the run's code, compiled and instrumented as
// for Node runs, becomes a page served on the loopback server; the page
// itself reports to the application's frame. The engine sends `page` with
// the address, and no `done` while the page is shown, since `done` would
// take the page away; the page posts its own end. Code that imports a
// Node.js module or a package that is not installed ends before a page is
// made.
import { builtinModules, isBuiltin } from 'node:module'
import { fileURLToPath } from 'node:url'
import { build } from 'esbuild'
import { RUNTIME } from '../code/runtime-name.mjs'
import { runnerMessage } from '../failure.mjs'
import { isBareSpecifier, packageName } from '../package-name.mjs'
import { packageFolderOf } from '../packages/folder.mjs'
import { startPageServer } from './page-server.mjs'
import { createPackageBundler } from './package-bundle.mjs'

/** The application page's origin: the only one the pages post to. */
export const APP_ORIGIN = 'tessik://localhost'

const PAGE_RUNTIME = fileURLToPath(new URL('./page-runtime.mjs', import.meta.url))
const INDEX_HTML =
  '<!doctype html>\n<html><head><meta charset="utf-8"><title>Tessik</title></head>' +
  '<body><script src="runtime.js"></script><script src="code.js"></script></body></html>\n'

// Module specifiers written literally in the instrumented code: import
// declarations and import() calls all became calls of the run-time's import.
const IMPORT_CALL = new RegExp(`${RUNTIME.replace(/\$/g, '\\$')}\\.import\\(\\s*(["'])([^"'\\\\\\n]*)\\1`, 'g')
// Module specifiers in the code as the user wrote it, so that an import the
// TypeScript compiler dropped as unused is still seen. No backtracking on
// long runs of spaces.
const WRITTEN_IMPORT = /(?<![\w$])(?:from|import|require)\s*(?:\(\s*)?(["'`])([^"'`\s]+)\1/g

function lineAt(code, offset) {
  return code.slice(0, offset).split('\n').length
}

/** The specifiers that `pattern` finds in `code`, each once, with the line of its first use. */
export function specifiersIn(code, pattern) {
  const found = new Map()
  for (const match of code.matchAll(pattern)) {
    if (!found.has(match[2])) found.set(match[2], lineAt(code, match.index))
  }
  return found
}

async function buildRuntimeScript() {
  const result = await build({
    entryPoints: [PAGE_RUNTIME],
    bundle: true,
    format: 'iife',
    globalName: '__tessikPage',
    platform: 'browser',
    write: false,
    logLevel: 'silent',
  })
  return result.outputFiles[0].text
}

/** The error entry for code whose modules cannot be loaded in the browser, or null. */
function endingEntry(bundled, lineOf) {
  if (bundled.nodeOnly) {
    return { line: lineOf(bundled.nodeOnly), ...runnerMessage('eNodeOnly', { name: bundled.nodeOnly }) }
  }
  if (bundled.missing) {
    return {
      line: lineOf(bundled.missing),
      text: `Error: Cannot find package '${bundled.missing}'`,
      missing: packageName(bundled.missing),
    }
  }
  if (bundled.text) return { line: null, ...runnerMessage('eBrowserPackages', { message: bundled.text }) }
  return null
}

/**
 * Answers `{ start({ tab, runId, source, code, opts }), shutdown() }`
 * (`source` as the user wrote it, `code` compiled and instrumented); a started run
 * is `{ runId, stop(), expand(id, ref) }` like a Node run.
 * @param {{ emit: import('../protocol.mjs').Emit, log: { write(text: string): void }, dataDir: string, appOrigin?: string }} options
 */
export function createBrowserRuns({ emit, log, dataDir, appOrigin = APP_ORIGIN }) {
  const bundle = createPackageBundler(packageFolderOf(dataDir))
  let server = null

  /** Starts `start()` once; a failure is not kept, so the next use tries again. */
  function once(start) {
    let promise = null
    return () =>
      (promise ??= start().catch((error) => {
        promise = null
        throw error
      }))
  }
  const pageServer = once(() => startPageServer({ log }))
  const runtimeScript = once(buildRuntimeScript)

  /** The page's files, or `{ error }` with the entry that ends the run instead. */
  async function pageFiles({ tab, runId, source, code, opts }) {
    const written = specifiersIn(source, WRITTEN_IMPORT)
    const imports = specifiersIn(code, IMPORT_CALL)
    const nodeOnly = [...written.keys()].find((specifier) => isBuiltin(specifier))
    const packages = [...imports.keys()].filter((specifier) => isBareSpecifier(specifier) && !isBuiltin(specifier))
    const bundled = nodeOnly ? { nodeOnly } : await bundle(packages)
    const error = endingEntry(bundled, (specifier) => written.get(specifier) ?? imports.get(specifier) ?? null)
    if (error) return { error }
    const config = {
      tab,
      runId,
      appOrigin,
      modules: bundled.modules,
      showUndefined: opts.showUndefined === true,
      nodeOnly: builtinModules,
    }
    return {
      files: new Map([
        ['index.html', INDEX_HTML],
        [
          'runtime.js',
          `${await runtimeScript()}\nvar __tessikRun = __tessikPage.startPage(${JSON.stringify(config)});\n`,
        ],
        // The header shares the first line with the code, so lines stay the
        // code's; a leading "#!" line becomes a comment.
        ['code.js', `__tessikRun(async function (${RUNTIME}) {${code.replace(/^#!/, '//')}\n});\n`],
        ...bundled.files,
      ]),
    }
  }

  return {
    start(job) {
      const tag = { tab: job.tab, runId: job.runId }
      let stopped = false
      let finished = false
      let published = null

      const finish = () => {
        if (finished) return
        finished = true
        emit({ ev: 'done', ...tag })
      }
      ;(async () => {
        const prepared = await pageFiles(job)
        if (stopped) return
        if (prepared.error) {
          emit({ ev: 'entry', ...tag, kind: 'error', ...prepared.error })
          return finish()
        }
        server = pageServer()
        const pages = await server
        if (stopped) return
        published = { pages, files: prepared.files }
        emit({ ev: 'page', ...tag, url: pages.publish(job.runId, prepared.files) })
      })().catch((error) => {
        log.write(`browser run could not be prepared: ${error?.message ?? error}`)
        if (stopped) return
        emit({ ev: 'entry', ...tag, line: null, kind: 'error', text: `Error: ${error?.message ?? error}` })
        finish()
      })

      return {
        runId: job.runId,
        stop() {
          if (stopped) return
          stopped = true
          published?.pages.withdraw(job.runId, published.files)
          finish()
        },
        expand(id, ref) {
          // The page answers expansions itself; the engine holds no values.
          emit({ ev: 'expanded', ...tag, ref, node: null })
        },
      }
    },
    async shutdown() {
      if (server) (await server.catch(() => null))?.close()
    },
  }
}

// Runs of the tabs' code: at most one per tab. A new run of a tab ends the
// tab's previous one, `stop` ends it, `close` forgets the tab. Each run has a
// process of its own, taken from the warm spare.
import { createSpares, startRunProcess } from './spare.mjs'
import { chooseIsolation } from './isolation.mjs'
import { startNodeRun } from './node-run.mjs'
import { createTabProgram } from '../code/tab-program.mjs'
import { createKeptPrograms } from '../code/kept-programs.mjs'
import { packageFolderOf } from '../packages/folder.mjs'
import { createBrowserRuns } from '../browser/browser-runs.mjs'
import { join } from 'node:path'
import { runOptions } from './options.mjs'
import { writeCompiledModules } from '../compile-cache.mjs'
import { warmUp } from '../code/warm-up.mjs'

function environment(env) {
  if (!env || typeof env !== 'object') return {}
  return Object.fromEntries(
    Object.entries(env).filter(([name, value]) => name !== '' && !name.includes('=') && typeof value === 'string'),
  )
}

const sourceOf = (msg) => (typeof msg.code === 'string' ? msg.code : '')

// Starting a process holds the engine for milliseconds, until the new process
// runs its program: started beside a quick run, the next spare would hold back
// the run's answer. It starts once the run is done, or has gone on this long.
const SPARE_AFTER_MS = 50

/** The tab as the run's errors name it: its file, else its title. */
function importerOf(msg) {
  if (typeof msg.file === 'string' && msg.file !== '') return msg.file
  if (typeof msg.title === 'string' && msg.title !== '') return `“${msg.title}”`
  return 'the tab'
}

/**
 * The work for a run process: the code compiled and instrumented here, where
 * the compilers stay warm from run to run, or as an earlier engine kept it
 * (`kept`, for a tab's first run). Answers `{ job }`, or `{ error }` (an
 * entry's fields) for code that cannot run.
 */
function prepareJob(msg, packagesDir, program = createTabProgram(), kept = null) {
  const opts = runOptions(msg.opts)
  const source = sourceOf(msg)
  const keptCode = kept?.get(source, opts) ?? null
  const { code, error } = keptCode !== null ? { code: keptCode } : program.codeFor(source, opts)
  if (error) return { error }
  return {
    job: {
      code,
      opts,
      cwd: typeof msg.cwd === 'string' && msg.cwd !== '' ? msg.cwd : null,
      env: environment(msg.env),
      packagesDir,
      importer: importerOf(msg),
    },
  }
}

/** Answers the run operations `{ run, prepare, stop, close, expand, shutdown, savePrograms }`. */
/**
 * @param {{
 *   emit: import('../protocol.mjs').Emit,
 *   waitForRoom: import('../protocol.mjs').WaitForRoom,
 *   log: { write(text: string): void },
 *   dataDir: string,
 * }} options
 */
export function createRuns({ emit, waitForRoom, log, dataDir }) {
  const isolation = chooseIsolation(log)
  const spares = createSpares(() => startRunProcess(isolation.prefix))
  const packagesDir = packageFolderOf(dataDir)
  const browserRuns = createBrowserRuns({ emit, log, dataDir })
  const current = new Map()
  // Each tab's last program, for its next run, and for the next engine's first.
  const programs = new Map()
  const keptPrograms = createKeptPrograms(join(dataDir, 'kept-programs'))
  spares.warm()
  // What the engine has compiled once warm is what every start needs.
  warmUp((code) => prepareJob({ code }, ''), writeCompiledModules)

  function start(msg, tag, job) {
    if (msg.runtime === 'browser') {
      return browserRuns.start({
        ...tag,
        source: sourceOf(msg),
        code: job.code,
        opts: job.opts,
      })
    }
    const { child, ready } = spares.take()
    const warm = () => {
      clearTimeout(later)
      // After the done has gone out.
      setImmediate(() => spares.warm())
    }
    const later = setTimeout(warm, SPARE_AFTER_MS)
    return startNodeRun({
      child,
      ready,
      nextProcess: () => spares.take(),
      job,
      ...tag,
      emit,
      waitForRoom,
      log,
      onDone: warm,
    })
  }

  function end(tab) {
    current.get(tab)?.stop()
    current.delete(tab)
  }

  function prepareRun(msg) {
    const firstRun = !programs.has(msg.tab)
    if (firstRun) programs.set(msg.tab, createTabProgram())
    const prepared = prepareJob(msg, packagesDir, programs.get(msg.tab), firstRun ? keptPrograms : null)
    if (prepared.job) keptPrograms.put(msg.tab, sourceOf(msg), prepared.job.opts, prepared.job.code)
    return prepared
  }

  return {
    run(msg) {
      if (typeof msg.tab !== 'string' || !Number.isSafeInteger(msg.runId)) {
        log.write('run without a tab or run id dropped')
        return
      }
      end(msg.tab)
      const tag = { tab: msg.tab, runId: msg.runId }
      const refuse = (fields) => {
        emit({ ev: 'entry', ...tag, line: null, kind: 'error', ...fields })
        emit({ ev: 'done', ...tag })
      }
      if (msg.runtime !== 'node' && msg.runtime !== 'browser') {
        const name = typeof msg.runtime === 'string' ? msg.runtime.slice(0, 40) : typeof msg.runtime
        refuse({ text: `Error: the runtime "${name}" is not available.` })
        return
      }
      try {
        const prepared = prepareRun(msg)
        if (prepared.error) refuse(prepared.error)
        else current.set(msg.tab, start(msg, tag, prepared.job))
      } catch (error) {
        // Every run ends with done, even when it could not start.
        log.write(`run could not start: ${error?.message ?? error}`)
        refuse({ text: `Error: ${error?.message ?? error}` })
      }
    },
    /** Makes the tab's code ready for its next run, which may well run it. */
    prepare(msg) {
      // A tab's first run may take its program as the engine before kept it.
      const program = programs.get(msg.tab)
      if (!program) return
      try {
        program.prepareAhead(sourceOf(msg), runOptions(msg.opts))
      } catch (error) {
        // The run then makes its code itself, and says why it cannot.
        log.write(`code not prepared: ${error?.message ?? error}`)
      }
    },
    stop(msg) {
      end(msg.tab)
    },
    close(msg) {
      end(msg.tab)
      programs.delete(msg.tab)
      keptPrograms.forget(msg.tab)
    },
    expand(msg) {
      const run = current.get(msg.tab)
      if (run && run.runId === msg.runId) {
        run.expand(msg.id, msg.ref)
      } else {
        emit({ ev: 'expanded', tab: msg.tab, runId: msg.runId, ref: msg.ref, node: null })
      }
    },
    /** Writes each open tab's last program for the next engine. */
    savePrograms: () => keptPrograms.save(),
    shutdown() {
      for (const tab of [...current.keys()]) end(tab)
      spares.shutdown()
      return browserRuns.shutdown()
    },
  }
}

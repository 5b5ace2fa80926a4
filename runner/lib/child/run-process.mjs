// A run process. Started ahead of need as a warm spare: it loads the run-time,
// then waits for one run from the engine, runs it and answers value
// expansions until the engine ends it. The code arrives compiled and
// instrumented: the engine's compilers are warm, a new process's are not.
// Its messages are `ToRunProcess` and `FromRunProcess` (protocol/messages.ts),
// on a channel of its own (../runs/channel.mjs).
import { homedir } from 'node:os'
import { join } from 'node:path'
import { format, inspect, types } from 'node:util'
import { runnerMessage } from '../failure.mjs'
import { createValueSerializer } from '../values/serialize.mjs'
import { CHANNEL_FDS } from '../runs/channel.mjs'
import { endRun, holdLifeline } from './lifeline.mjs'
import { receive, send } from './channel.mjs'
import { createProgress } from './progress.mjs'
import { captureConsole } from './console.mjs'
import { createModuleAccess, MISSING_PACKAGE } from './modules.mjs'
import { callerLine, errorLine, shownFrames, shownStack } from './frames.mjs'
import { compileBody } from './code-body.mjs'

const BEAT_MS = 1000
const USER_FILE_NAME = '[code]'

const tellLine = holdLifeline(CHANNEL_FDS.lifeline)
Error.stackTraceLimit = 30

/** @typedef {import('../../../protocol/messages.ts').ToRunProcess} ToRunProcess */

/** Proxies and promises, which plain JavaScript cannot see into; a rejection's stack as the code's frames. */
function peekWith(userFile) {
  const shown = (value) => ({
    t: 'other',
    v: shownFrames(inspect(value, { depth: 0, breakLength: Infinity }), userFile),
  })
  return (value) => (types.isProxy(value) || types.isPromise(value) ? shown(value) : null)
}

function uncaughtText(value) {
  if (value instanceof Error || types.isNativeError(value)) {
    try {
      return `${value.name}: ${value.message}`
    } catch {
      return 'Error'
    }
  }
  try {
    // As the REPL shows it: a thrown object's own text is usually "[object Object]".
    return `Uncaught ${inspect(value, { depth: 1, breakLength: Infinity })}`
  } catch {
    return 'Uncaught exception'
  }
}

/**
 * What instrumented code calls: values, declarations, loop guards, modules.
 * An import declaration's call names the declaration's line, since it may
 * stand on the line of other code: the module's failure ends the run there,
 * and what the module logs while it loads is shown there (`loading.line`).
 */
function createRuntime({ opts, serialize, entry, progress, modules, fail, loading }) {
  const report = (line, values) => entry({ line, kind: 'result', values: values.map(serialize) })
  return {
    value(line, value) {
      progress.passed(line)
      if (value !== undefined || opts.showUndefined) report(line, [value])
      return value
    },
    declared(line, values) {
      progress.passed(line)
      if (opts.showUndefined || values.some((v) => v !== undefined)) report(line, values)
    },
    loop(line) {
      progress.loop(line)
    },
    import(specifier, options, line) {
      if (line === undefined) return modules.import(specifier, options)
      loading.line = line
      return modules.import(specifier, options).then(
        (module) => {
          loading.line = null
          return module
        },
        (error) => {
          loading.line = null
          fail(error, line)
          throw error
        },
      )
    },
    meta: modules.meta,
  }
}

/**
 * The run's reporting: entries until the run ends, and its one end. A fatal
 * end asks the engine to end the process; otherwise it stays for expansions.
 */
function createReporter(onEnd, input) {
  let ended = false
  return {
    get ended() {
      return ended
    },
    entry(fields) {
      if (!ended) send({ t: 'entry', ...fields })
    },
    clear() {
      if (!ended) send({ t: 'clear' })
    },
    end(fatal) {
      if (ended) return
      ended = true
      onEnd()
      send({ t: 'end', fatal })
      input.ref()
    },
  }
}

const LOOP_STOPPED = Symbol('loop stopped')

function watchProgress(reporter) {
  return createProgress({
    tellLine,
    trip(line) {
      reporter.entry({ line, kind: 'error', ...runnerMessage('eLoop', { line }) })
      reporter.end(true)
      throw Object.assign(new RangeError(`possible infinite loop on line ${line}`), { [LOOP_STOPPED]: true })
    },
  })
}

function runJob(job, input) {
  const cwd = job.cwd || homedir()
  const userFile = join(cwd, USER_FILE_NAME)
  const serializer = createValueSerializer({
    peek: peekWith(userFile),
    errorText: (error) => shownStack(error, userFile),
  })
  const serialize = (value) => serializer.serialize(value)
  expandValue = (id) => serializer.expand(id)
  const beats = setInterval(() => send({ t: 'beat' }), BEAT_MS)
  beats.unref()
  const reporter = createReporter(() => {
    clearInterval(beats)
    progress.stop()
  }, input)
  const progress = watchProgress(reporter)
  let settled = false

  const fail = (error, line = errorLine(error, userFile)) => {
    if (reporter.ended || error?.[LOOP_STOPPED]) return
    const missing = error?.[MISSING_PACKAGE]
    reporter.entry({
      line,
      kind: 'error',
      text: uncaughtText(error),
      ...(missing ? { missing } : {}),
    })
    reporter.end(true)
  }
  process.on('uncaughtException', fail)
  process.on('unhandledRejection', fail)
  process.on('beforeExit', () => {
    if (reporter.ended) return
    if (!settled)
      reporter.entry({
        line: null,
        kind: 'error',
        ...runnerMessage('eNeverSettled'),
      })
    reporter.end(false)
  })

  try {
    process.chdir(cwd)
  } catch (error) {
    reporter.entry({ line: null, kind: 'error', text: `Error: ${error.message}` })
    return reporter.end(true)
  }
  Object.assign(process.env, job.env)
  const modules = createModuleAccess({ userFile, packagesDir: job.packagesDir, importer: job.importer })
  const loading = { line: null }
  const runtime = createRuntime({
    opts: job.opts,
    serialize,
    entry: reporter.entry,
    progress,
    modules,
    fail,
    loading,
  })
  captureConsole({
    report: reporter.entry,
    clear: reporter.clear,
    serialize,
    format,
    callerLine: (above) => loading.line ?? callerLine(userFile, above),
  })

  let body
  try {
    body = compileBody(job.code, userFile)
  } catch (error) {
    reporter.entry({ line: errorLine(error, userFile), kind: 'error', text: uncaughtText(error) })
    return reporter.end(false)
  }
  const module = { exports: {}, filename: userFile, id: '.', path: cwd }
  // Let the process's event loop empty when the code is done: `beforeExit` then ends the run.
  input.unref()
  body.call(undefined, runtime, modules.require, module, module.exports, userFile, cwd).then(
    () => {
      settled = true
    },
    (error) => {
      settled = true
      fail(error)
    },
  )
}

/** @type {(id: unknown) => import('../../../protocol/messages.ts').ValueNode | null} */
let expandValue = () => null

/** Waits for the run, runs it, and then answers its value expansions. */
export function serveRun() {
  let ran = false
  receive((/** @type {ToRunProcess | undefined} */ message, input) => {
    if (message?.t === 'run' && !ran) {
      ran = true
      runJob(message, input)
    } else if (message?.t === 'expand') {
      send({ t: 'expanded', ref: message.ref, node: expandValue(message.id) })
    }
  }, endRun)
}

// A process.exit() of the code: the engine then reads the exit status as a
// status, not as the signal that a namespace's first process reports.
process.on('exit', () => send({ t: 'exit' }))

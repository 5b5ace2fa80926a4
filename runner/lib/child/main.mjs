// A run process. Started ahead of need as the warm spare: it loads the run-time,
// then waits for one run from the engine over IPC, runs it and answers value
// expansions until the engine ends it. The code arrives compiled and
// instrumented: the engine's compilers are warm, a new process's are not.
//
// Messages from the engine: {t:"run", code, opts, cwd, env, packagesDir},
// {t:"expand", id, ref}. To the engine: {t:"entry", line, kind, values?,
// text?, msg?, missing?}, {t:"clear"}, {t:"beat"}, {t:"expanded", ref, node},
// {t:"end", fatal} (fatal: the engine should end the process).
import { homedir } from 'node:os'
import { join } from 'node:path'
import { inspect, types } from 'node:util'
import { Script } from 'node:vm'
import { RUNTIME } from '../code/runtime-name.mjs'
import { createValueSerializer } from '../values/serialize.mjs'
import { startLifeline } from './lifeline.mjs'
import { createLoopGuard } from './loop-guard.mjs'
import { captureConsole } from './console.mjs'
import { createModuleAccess, MISSING_PACKAGE } from './modules.mjs'
import { errorLine, shownStack } from './frames.mjs'

const LIFELINE_FD = 4
const BEAT_MS = 1000
const USER_FILE_NAME = '[code]'

const tick = startLifeline(LIFELINE_FD)
Error.stackTraceLimit = 30

const send = (message) => process.send(message)

function peek(value) {
  if (types.isProxy(value)) return { t: 'other', v: inspect(value, { depth: 0, breakLength: Infinity }) }
  if (types.isPromise(value)) return { t: 'other', v: inspect(value, { depth: 0, breakLength: Infinity }) }
  return null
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
    return `Uncaught ${typeof value === 'string' ? `'${value}'` : String(value)}`
  } catch {
    return 'Uncaught exception'
  }
}

function runJob(job) {
  const cwd = job.cwd || homedir()
  const userFile = join(cwd, USER_FILE_NAME)
  const serializer = createValueSerializer({ peek, errorText: (error) => shownStack(error, userFile) })
  const opts = job.opts
  let ended = false
  let settled = false

  const entry = (fields) => { if (!ended) send({ t: 'entry', ...fields }) }
  const end = (fatal) => {
    if (ended) return
    ended = true
    clearInterval(beats)
    guard.stop()
    send({ t: 'end', fatal })
    // Stay for value expansions until the engine ends this process.
    process.channel.ref()
  }
  const fail = (error) => {
    if (ended) return
    const missing = error?.[MISSING_PACKAGE]
    entry({ line: errorLine(error, userFile), kind: 'error', text: uncaughtText(error), ...(missing ? { missing } : {}) })
    end(true)
  }

  const beats = setInterval(() => send({ t: 'beat' }), BEAT_MS)
  beats.unref()
  const loopStopped = Symbol('loop stopped')
  const guard = createLoopGuard(tick, (line) => {
    entry({ line, kind: 'error', text: `RangeError: possible infinite loop on line ${line}. Loop protection stopped it.`, msg: { id: 'eLoop', args: { line } } })
    end(true)
    throw Object.assign(new RangeError(`possible infinite loop on line ${line}`), { [loopStopped]: true })
  })
  process.on('uncaughtException', (error) => { if (!error?.[loopStopped]) fail(error) })
  process.on('unhandledRejection', (error) => { if (!error?.[loopStopped]) fail(error) })
  process.on('beforeExit', () => {
    if (ended) return
    if (!settled) entry({ line: null, kind: 'error', text: 'Execution ended on an await that never settled.', msg: { id: 'eNeverSettled' } })
    end(false)
  })
  process.on('message', (message) => {
    if (message?.t === 'expand') send({ t: 'expanded', ref: message.ref, node: serializer.expand(message.id) })
  })

  try {
    process.chdir(cwd)
  } catch (error) {
    entry({ line: null, kind: 'error', text: `Error: ${error.message}` })
    return end(true)
  }
  Object.assign(process.env, job.env)

  const modules = createModuleAccess({ userFile, packagesDir: job.packagesDir })
  const report = (line, values) => entry({ line, kind: 'result', values: values.map((v) => serializer.serialize(v)) })
  const runtime = {
    value(line, value) {
      if (value !== undefined || opts.showUndefined) report(line, [value])
      return value
    },
    declared(line, values) {
      if (opts.showUndefined || values.some((v) => v !== undefined)) report(line, values)
    },
    loop: guard.check,
    import: modules.import,
    meta: modules.meta,
  }
  captureConsole({
    report: entry,
    clear: () => { if (!ended) send({ t: 'clear' }) },
    serialize: (value) => serializer.serialize(value),
    userFile,
  })

  let body
  try {
    // The header shares the first line with the code, so lines stay the same.
    const source = `(async function (${RUNTIME}, require, module, exports, __filename, __dirname) {${job.code}\n})`
    body = new Script(source, { filename: userFile }).runInThisContext()
  } catch (error) {
    entry({ line: errorLine(error, userFile), kind: 'error', text: uncaughtText(error) })
    return end(false)
  }
  const module = { exports: {}, filename: userFile, id: '.', path: cwd }
  process.channel.unref()
  body.call(undefined, runtime, modules.require, module, module.exports, userFile, cwd).then(
    () => { settled = true },
    (error) => { settled = true; if (!error?.[loopStopped]) fail(error) },
  )
}

process.once('message', (message) => {
  if (message?.t === 'run') runJob(message)
})

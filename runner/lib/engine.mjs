// The engine's dispatch: the table of operations keyed by `op` and the table
// of request methods keyed by `method`.
import { dirname, join } from 'node:path'
import { createLog, capText } from './log.mjs'
import { createRequestHandler, isAnswerableRef, refuse } from './rpc.mjs'
import { Failure, runnerMessage } from './failure.mjs'
import { isRecord, recordParam, stringParam } from './params.mjs'
import { lazy } from './lazy.mjs'
import { createSession } from './session.mjs'
import { readFile, writeFile, directory } from './files.mjs'
import { aboutRecord, fontFamilies, licenseTexts } from './host-info.mjs'
import { launchDetached } from './command.mjs'

// The run operations, with the fields that their answers carry back: a
// message whose fields could not be sent back is dropped, since no answer
// could name it.
const RUN_OPS = {
  run: ['tab', 'runId'],
  prepare: ['tab'],
  stop: ['tab'],
  close: ['tab'],
  expand: ['tab', 'runId', 'ref'],
}
const ECHOED_FIELDS = {
  tab: (value) => typeof value === 'string',
  runId: Number.isSafeInteger,
  ref: isAnswerableRef,
}
const PACKAGE_METHODS = ['packages', 'installPackage', 'removePackage', 'searchPackages', 'packageTypes']

/**
 * Builds the engine around its data folder. `emit` writes one message to the
 * page. Answers `{ receive(msg), malformed(line), shutdown() }`.
 * @param {{ dataDir: string, emit: import('./protocol.mjs').Emit, waitForRoom: import('./protocol.mjs').WaitForRoom }} options
 */
export function createEngine({ dataDir, emit, waitForRoom }) {
  const log = createLog(join(dataDir, 'log', 'engine.log'))
  const session = createSession(join(dataDir, 'session.json'), { log })

  const runs = lazy(
    () => import('./runs/runs.mjs'),
    (module) => module.createRuns({ emit, waitForRoom, log, dataDir }),
  )
  const packages = lazy(
    () => import('./packages/packages.mjs'),
    (module) => module.createPackages({ dataDir, log }),
  )
  // Runs keep a warm spare process; starting it now makes the first run as
  // quick as the next. A failure is reported by the first run.
  setImmediate(() => runs().catch(() => {}))

  const methods = {
    loadState: () => session.load(),
    saveState: (params) => session.save(recordParam(params, 'state')),
    readFile,
    writeFile,
    directory,
    fonts: fontFamilies,
    readLog: () => log.read(),
    clearLog: () => log.clear(),
    openLog: () => launchDetached('xdg-open', [dirname(log.path)]),
    about: () => aboutRecord(dataDir),
    licenses: licenseTexts,
    report: (params) => {
      log.write(`page failure: ${stringParam(params, 'text')}`)
    },
  }
  for (const name of PACKAGE_METHODS) {
    methods[name] = async (params) => (await packages())[name](params)
  }
  const handleRequest = createRequestHandler(methods, { emit, log })

  // Runs are answered by their events; when the run module cannot be loaded
  // a run still ends (with an error entry) and an expansion with no value,
  // so that no tab waits forever.
  function runsUnavailable(msg, error) {
    log.write(`runs are not available: ${error.message}`)
    const tag = { tab: msg.tab, runId: msg.runId }
    if (msg.op === 'run') {
      emit({ ev: 'entry', ...tag, line: null, kind: 'error', ...runnerMessage('eNoRuns', { message: error.message }) })
      emit({ ev: 'done', ...tag })
    } else if (msg.op === 'expand') {
      emit({ ev: 'expanded', ...tag, ref: msg.ref })
    }
  }

  const runOp = (op, msg) =>
    runs()
      .then(
        (r) => r[op](msg),
        (error) => runsUnavailable(msg, error),
      )
      .catch((error) => log.write(`${op} failed: ${error?.message ?? error}`))

  const ops = { rpc: handleRequest }
  for (const [op, echoed] of Object.entries(RUN_OPS)) {
    ops[op] = (msg) => {
      if (echoed.every((field) => ECHOED_FIELDS[field](msg[field]))) runOp(op, msg)
      else log.write(`${op} with fields that cannot be answered dropped`)
    }
  }

  function dispatch(msg) {
    if (isRecord(msg) && typeof msg.op === 'string' && Object.hasOwn(ops, msg.op)) {
      ops[msg.op](msg)
      return
    }
    // Only the operation's name is logged: a message may carry code or
    // environment values.
    const name = isRecord(msg) && typeof msg.op === 'string' ? msg.op : null
    log.write(name ? `unknown operation dropped: ${capText(name, 80)}` : 'message without an operation dropped')
    if (isRecord(msg) && isAnswerableRef(msg.ref)) {
      refuse(
        emit,
        msg.ref,
        new Failure(name ? `Unknown operation: ${capText(name, 80)}` : 'The message has no operation.'),
      )
    }
  }

  return {
    log,
    receive(msg) {
      // Whatever a line holds, the engine goes on serving the next one.
      try {
        dispatch(msg)
      } catch (error) {
        log.write(`message not handled: ${error?.message ?? error}`)
      }
    },
    malformed(line) {
      log.write(`line that is not JSON dropped (${line.length} characters)`)
    },
    async shutdown() {
      // Runs and npm end first (their children may still write); then the
      // queued disk writes finish.
      await Promise.allSettled([
        runs.started()?.then((r) => r.shutdown()),
        packages.started()?.then((p) => p.shutdown()),
      ])
      await handleRequest.idle()
      await Promise.all([session.idle(), log.idle()])
      // Kept programs only save time: they are written once nothing that
      // must not be lost waits any more, should the exit's deadline come.
      await Promise.allSettled([runs.started()?.then((r) => r.savePrograms())])
    },
  }
}

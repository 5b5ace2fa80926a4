// One run in its own process: the process's messages and raw output become
// the run's events, tagged with its tab and run id. A run ends exactly once,
// with `done`: when its code has finished, when it is stopped or replaced,
// when its output passes a limit, when it sends what cannot be read, or
// when its process dies or never starts. Nothing a run process sends is
// trusted: every byte counts against the limits, whatever path it took.
import { constants } from 'node:os'
import { createLineSplitter } from './output-lines.mjs'
import { killRunProcess } from './spare.mjs'
import { CHANNEL_FDS, createMessageReader } from './channel.mjs'
import { isRecord } from '../params.mjs'
import { runnerMessage } from '../failure.mjs'

/** @typedef {import('../../../protocol/messages.ts').FromRunProcess} FromRunProcess */

export const OUTPUT_LIMIT = 10000
export const OUTPUT_BYTES_LIMIT = 64 * 1024 * 1024
export const UNRESPONSIVE_MS = 3000

// What V8 writes to standard error when the heap is full, before it aborts.
const CRASH_REPORT_START = '<--- Last few GCs --->'
const OUT_OF_MEMORY = /heap out of memory/
// Lines of a crash report held back at most; the rest is dropped.
const CRASH_REPORT_LINES = 500
// A status above this, with no exit of the process's own, is a signal's
// number plus it, as the namespace's first process reports it.
const SIGNAL_STATUS_BASE = 128

const SIGNAL_NAMES = new Map(Object.entries(constants.signals).map(([name, number]) => [number, name]))

/** The fields of an entry from a run process, each kept only in its own type. */
function entryFields(message) {
  const fields = {
    line: Number.isSafeInteger(message.line) && message.line > 0 ? message.line : null,
    kind: typeof message.kind === 'string' ? message.kind : 'log',
  }
  if (Array.isArray(message.values)) fields.values = message.values
  if (typeof message.text === 'string') fields.text = message.text
  if (isRecord(message.msg) && typeof message.msg.id === 'string') fields.msg = message.msg
  if (typeof message.missing === 'string') fields.missing = message.missing
  return fields
}

/** The last line number that the lifeline reported; anything else written to it is ignored. */
function createLineTracker() {
  let pending = ''
  let line = null
  return {
    get line() {
      return line
    },
    write(chunk) {
      const texts = (pending + chunk.toString('latin1')).split('\n')
      pending = texts.pop().slice(-16)
      for (const text of texts) {
        const number = /^\d{1,9}$/.test(text) ? Number(text) : 0
        if (number > 0) line = number
      }
    },
  }
}

/**
 * Starts `job` ({code, opts, cwd, env, packagesDir}) in `child`, a run process
 * that has not run anything yet; `onSent()` is called once the job has been
 * handed to the system, or could not be. Answers `{ runId, stop(), expand(id, ref) }`.
 * @param {{
 *   child: import('node:child_process').ChildProcess,
 *   job: import('../../../protocol/messages.ts').RunJob,
 *   tab: string,
 *   runId: number,
 *   emit: import('../protocol.mjs').Emit,
 *   log: { write(text: string): void },
 *   onSent?: () => void,
 * }} options
 */
export function startNodeRun({ child, job, tab, runId, emit, log, onSent = () => {} }) {
  const tag = { tab, runId }
  // Every stdio entry that is not ignored is a pipe, so a socket.
  const streams = /** @type {(import('node:net').Socket | null)[]} */ (child.stdio ?? [])
  let entries = 0
  let bytes = 0
  let finished = false
  // Set by the entry that ends the run early: nothing is shown after it.
  let cut = false
  let alive = true
  let stopping = false
  let unresponsive = false
  let heard = false
  let exitedItself = false
  let crashReport = null
  const waitingExpansions = new Set()
  const position = createLineTracker()

  const busyTimer = setTimeout(markUnresponsive, UNRESPONSIVE_MS)
  busyTimer.unref()

  function markUnresponsive() {
    if (finished || !alive) return
    unresponsive = true
    emit({ ev: 'unresponsive', ...tag })
  }

  function answered() {
    heard = true
    if (finished) return
    if (unresponsive) {
      unresponsive = false
      emit({ ev: 'responsive', ...tag })
    }
    busyTimer.refresh()
  }

  function addEntry(fields) {
    if (finished || cut) return
    if (++entries > OUTPUT_LIMIT) {
      return end(runnerMessage('eOutputLimit', { n: OUTPUT_LIMIT }))
    }
    emit({ ev: 'entry', ...tag, ...fields })
  }

  /** Ends the run at once with one error entry. */
  function end(fields) {
    if (finished || cut) return
    cut = true
    emit({ ev: 'entry', ...tag, line: null, kind: 'error', ...fields })
    finish()
    kill()
  }

  /**
   * Counts what the run process sent, also after its end (value expansions);
   * false once it is over the limit, which ends the run and its process.
   */
  function count(chunk) {
    bytes += chunk.length
    if (bytes <= OUTPUT_BYTES_LIMIT) return true
    if (finished) kill()
    else end(runnerMessage('eOutputSize', { n: OUTPUT_BYTES_LIMIT / 1024 / 1024 }))
    return false
  }

  // Blank lines of standard error wait for the next line: V8's crash report
  // begins with one.
  let blankLines = 0
  const showBlankLines = () => {
    for (; blankLines > 0; blankLines--) addEntry({ line: null, kind: 'error-log', text: '' })
  }

  function errorOutput(text) {
    if (crashReport !== null) {
      if (crashReport.length < CRASH_REPORT_LINES) crashReport.push(text)
    } else if (text === '') {
      blankLines++
    } else if (text === CRASH_REPORT_START) {
      crashReport = [...Array(blankLines).fill(''), text]
      blankLines = 0
    } else {
      showBlankLines()
      addEntry({ line: null, kind: 'error-log', text })
    }
  }

  /** @type {[import('node:net').Socket | null, ReturnType<typeof createLineSplitter>][]} */
  const rawOutput = [
    [streams[1], createLineSplitter((text) => addEntry({ line: null, kind: 'log', text }))],
    [streams[2], createLineSplitter(errorOutput)],
  ]
  for (const [stream, lines] of rawOutput) stream?.on('data', (chunk) => count(chunk) && lines.write(chunk))

  function finish() {
    if (finished) return
    for (const [, lines] of rawOutput) lines.flush()
    showBlankLines()
    // What looked like a crash report, when no crash followed, was only the
    // code's own output.
    for (const text of crashReport ?? []) addEntry({ line: null, kind: 'error-log', text })
    crashReport = null
    // The last output may have reached the limit, which has ended the run.
    if (finished) return
    finished = true
    clearTimeout(busyTimer)
    emit({ ev: 'done', ...tag })
  }

  function kill() {
    stopping = true
    // Also after the process has exited: what it started may still run.
    killRunProcess(child)
  }

  function answerExpansion(ref, node) {
    if (!waitingExpansions.delete(ref)) return
    try {
      emit({ ev: 'expanded', ...tag, ref, node })
    } catch {
      // A value nested too deep to be written out: the page gets the placeholder.
      emit({ ev: 'expanded', ...tag, ref, node: null })
    }
  }

  /** @type {{ [T in FromRunProcess['t']]: (message: Extract<FromRunProcess, { t: T }>) => void }} */
  const messages = {
    entry: (message) => addEntry(entryFields(message)),
    clear: () => {
      if (!finished) emit({ ev: 'clear', ...tag })
    },
    beat: () => {},
    expanded: ({ ref, node }) => answerExpansion(ref, node ?? null),
    // Raw output written before the end may still wait in its pipe: let it
    // be read first.
    end: ({ fatal }) =>
      setImmediate(() => {
        finish()
        if (fatal) kill()
      }),
    exit: () => {
      exitedItself = true
    },
  }

  const reader = createMessageReader({
    onMessage(message) {
      answered()
      if (!isRecord(message) || !Object.hasOwn(messages, message.t)) return
      try {
        messages[message.t](/** @type {never} */ (message))
      } catch (error) {
        // A value that cannot be written out again, nested too deep for one.
        log.write(`run process sent a message that cannot be passed on: ${error?.message ?? error}`)
        end(runnerMessage('eRunUnpassable'))
      }
    },
    onUnreadable(shown) {
      log.write(`run ended: ${shown.text}`)
      end(shown)
    },
  })
  streams[CHANNEL_FDS.fromRun]?.on('data', (chunk) => count(chunk) && reader.write(chunk))
  streams[CHANNEL_FDS.lifeline]?.on('data', (chunk) => count(chunk) && position.write(chunk))

  /**
   * Sends a message to the run process; false when it cannot be sent.
   * `written(error)` is called once the write has ended either way.
   */
  function tell(message, written) {
    const input = streams[CHANNEL_FDS.toRun]
    if (!input?.writable) return false
    try {
      input.write(JSON.stringify(message) + '\n', written)
      return true
    } catch {
      return false
    }
  }

  /** Ends a run whose process never took its job, with the entry that says why. */
  function startFailed(shown) {
    log.write(`run ended: ${shown.text}`)
    end(shown)
  }

  /** The error entry for a process that ended before its run did, or null. */
  function endingEntry(code, signal) {
    if (crashReport?.some((text) => OUT_OF_MEMORY.test(text))) {
      crashReport = null
      return { line: position.line, text: 'Error: JavaScript heap out of memory' }
    }
    const statusSignal = !exitedItself && code > SIGNAL_STATUS_BASE ? SIGNAL_NAMES.get(code - SIGNAL_STATUS_BASE) : null
    const killedBy = signal ?? statusSignal
    if (killedBy) return runnerMessage('eTerminated', { signal: killedBy })
    if (!heard) return runnerMessage('eRunEndedEarly', { n: String(code) })
    return null
  }

  child.on('error', (error) => {
    if (!heard) startFailed(runnerMessage('eRunNoStart', { message: error.message }))
  })
  child.on('exit', (code, signal) => {
    alive = false
    for (const ref of [...waitingExpansions]) answerExpansion(ref, null)
    const fields = !finished && !stopping ? endingEntry(code, signal) : null
    // Let the last raw output arrive before the run ends.
    setImmediate(() => {
      if (fields) addEntry({ line: null, kind: 'error', ...fields })
      finish()
    })
  })
  if (!child.pid) {
    // The system refused the process; its 'error' event follows.
    alive = false
    onSent()
  } else if (!tell({ t: 'run', ...job }, () => onSent())) {
    startFailed(runnerMessage('eRunNoChannel'))
    onSent()
  }

  return {
    runId,
    /** Ends the run now; its process goes with it. */
    stop() {
      finish()
      kill()
    },
    expand(id, ref) {
      if (alive && !stopping && tell({ t: 'expand', id, ref })) {
        waitingExpansions.add(ref)
        return
      }
      emit({ ev: 'expanded', ...tag, ref, node: null })
    },
  }
}

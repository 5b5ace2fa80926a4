// One run in its own process: the process's messages and raw output become
// the run's events, tagged with its tab and run id. A run ends exactly once,
// with `done`: when its code has finished, when it is stopped or replaced,
// when its output passes the limit, or when its process dies.
import { runnerMessage } from './failure.mjs'
import { createLineSplitter } from './output-lines.mjs'
import { killRunProcess } from './spare.mjs'

/** @typedef {import('../../protocol/messages.ts').FromRunProcess} FromRunProcess */

export const OUTPUT_LIMIT = 10000
export const UNRESPONSIVE_MS = 3000

/**
 * Starts `job` ({code, opts, cwd, env, packagesDir}) in `child`, a run process
 * that has not run anything yet. Answers `{ runId, stop(), expand(id, ref) }`.
 * @param {{
 *   child: import('node:child_process').ChildProcess,
 *   job: import('../../protocol/messages.ts').RunJob,
 *   tab: string,
 *   runId: number,
 *   emit: import('./protocol.mjs').Emit,
 *   log: { write(text: string): void },
 * }} options
 */
export function startNodeRun({ child, job, tab, runId, emit, log }) {
  /** @param {import('../../protocol/messages.ts').ToRunProcess} message */
  const send = (message) => child.send(message)
  const tag = { tab, runId }
  let entries = 0
  let finished = false
  let alive = true
  let stopping = false
  let unresponsive = false
  const waitingExpansions = new Set()

  const busyTimer = setTimeout(markUnresponsive, UNRESPONSIVE_MS)
  busyTimer.unref()

  function markUnresponsive() {
    if (finished || !alive) return
    unresponsive = true
    emit({ ev: 'unresponsive', ...tag })
  }

  function heard() {
    if (finished) return
    if (unresponsive) {
      unresponsive = false
      emit({ ev: 'responsive', ...tag })
    }
    busyTimer.refresh()
  }

  function addEntry(fields) {
    if (finished) return
    if (++entries > OUTPUT_LIMIT) {
      emit({
        ev: 'entry',
        ...tag,
        line: null,
        kind: 'error',
        ...runnerMessage('eOutputLimit', { n: OUTPUT_LIMIT }),
      })
      finish()
      kill()
      return
    }
    emit({ ev: 'entry', ...tag, ...fields })
  }

  /** @type {[import('node:stream').Readable, ReturnType<typeof createLineSplitter>][]} */
  const rawOutput = [
    [child.stdout, createLineSplitter((text) => addEntry({ line: null, kind: 'log', text }))],
    [child.stderr, createLineSplitter((text) => addEntry({ line: null, kind: 'error-log', text }))],
  ]
  for (const [stream, lines] of rawOutput) stream.on('data', (chunk) => lines.write(chunk))

  function finish() {
    if (finished) return
    for (const [, lines] of rawOutput) lines.flush()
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
    emit({ ev: 'expanded', ...tag, ref, node })
  }

  /** @type {{ [T in FromRunProcess['t']]: (message: Extract<FromRunProcess, { t: T }>) => void }} */
  const messages = {
    entry: ({ line = null, kind, values, text, msg, missing }) => addEntry({ line, kind, values, text, msg, missing }),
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
  }

  child.on('message', (/** @type {FromRunProcess | undefined} */ message) => {
    heard()
    if (!message || !Object.hasOwn(messages, message.t)) return
    try {
      // Each handler takes the message of its own `t`.
      messages[message.t](/** @type {never} */ (message))
    } catch (error) {
      // Whatever a run process sends, the engine goes on serving the others.
      log.write(`run message not handled: ${error?.message ?? error}`)
    }
  })
  child.on('error', (error) => {
    addEntry({ line: null, kind: 'error', text: `Error: ${error.message}` })
    finish()
    kill()
  })
  child.on('exit', (code, signal) => {
    alive = false
    for (const ref of [...waitingExpansions]) answerExpansion(ref, null)
    if (!finished && signal && !stopping) {
      addEntry({
        line: null,
        kind: 'error',
        ...runnerMessage('eTerminated', { signal }),
      })
    }
    // Let the last raw output arrive before the run ends.
    setImmediate(finish)
  })
  send({ t: 'run', ...job })

  return {
    runId,
    /** Ends the run now; its process goes with it. */
    stop() {
      finish()
      kill()
    },
    expand(id, ref) {
      if (!alive || stopping) {
        emit({ ev: 'expanded', ...tag, ref, node: null })
        return
      }
      waitingExpansions.add(ref)
      send({ t: 'expand', id, ref })
    },
  }
}

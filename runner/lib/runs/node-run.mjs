// One run in its own process: the process's messages and raw output become
// the run's events, tagged with its tab and run id. A run ends exactly once,
// with `done`: when its code has finished, when it is stopped or replaced,
// when its output passes a limit, when it sends what cannot be read, or
// when its process dies or never starts. Nothing a run process sends is
// trusted: every byte counts against the limits, whatever path it took.
import { createOutputLines } from './output-lines.mjs'
import { killRunProcess, START_LIMIT_MS } from './spare.mjs'
import { CHANNEL_FDS, createMessageReader, runMessageParts } from './channel.mjs'
import { createRunEvents } from './run-events.mjs'
import { createErrorOutput } from './error-output.mjs'
import { createBusyWatch } from './busy-watch.mjs'
import { createLifelinePosition } from './lifeline-position.mjs'
import { processEndEntry } from './process-end.mjs'
import { isRecord } from '../params.mjs'
import { runnerMessage } from '../failure.mjs'

/** @typedef {import('../../../protocol/messages.ts').FromRunProcess} FromRunProcess */

export const OUTPUT_BYTES_LIMIT = 64 * 1024 * 1024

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

/**
 * Starts `job` ({code, opts, cwd, env, packagesDir}) in `child`, a run process
 * that has not run anything yet and may still be starting (not `ready`). One
 * that does not say it is ready within `startLimitMs` is ended, and the run
 * starts again, once, in the process `nextProcess()` answers (as `{ child,
 * ready }`); when that one does not start either, the run ends. `onDone()` is
 * called once the run's `done` has been emitted. Answers
 * `{ runId, stop(), expand(id, ref) }`.
 * @param {{
 *   child: import('node:child_process').ChildProcess,
 *   ready: boolean,
 *   nextProcess?: () => { child: import('node:child_process').ChildProcess, ready: boolean },
 *   startLimitMs?: number,
 *   job: import('../../../protocol/messages.ts').RunJob,
 *   tab: string,
 *   runId: number,
 *   emit: import('../protocol.mjs').Emit,
 *   waitForRoom?: import('../protocol.mjs').WaitForRoom,
 *   log: { write(text: string): void },
 *   onDone?: () => void,
 * }} options
 */
export function startNodeRun({
  child,
  ready,
  nextProcess = null,
  startLimitMs = START_LIMIT_MS,
  job,
  tab,
  runId,
  emit,
  waitForRoom = () => true,
  log,
  onDone = () => {},
}) {
  const tag = { tab, runId }
  // The run's process: its pipes, the channel it answers on, and whether the
  // run could be sent to it.
  /** @type {(import('node:net').Socket | null)[]} */
  let streams
  /** @type {import('node:net').Socket | null} */
  let channel
  let sent = false
  /** Makes `next` the run's process, and sends it the run. */
  function adopt(next) {
    child = next
    // Every stdio entry that is not ignored is a pipe, so a socket.
    streams = /** @type {(import('node:net').Socket | null)[]} */ (child.stdio ?? [])
    channel = streams[CHANNEL_FDS.fromRun]
    sent = Boolean(child.pid) && tell(runMessageParts(job))
  }
  // The process's own life: whether it still runs, whether the engine is
  // ending it, whether it said it exits, and whether it ever sent a message.
  let alive = true
  let stopping = false
  let exitedItself = false
  let heard = false
  // The run goes out first, so that its process starts while the engine
  // readies itself to listen: nothing it answers is read before this
  // function has returned.
  adopt(child)

  const showError = (text) => events.entry({ line: null, kind: 'error-log', text })
  const rawOutput = [
    { fd: 1, lines: createOutputLines((text) => events.entry({ line: null, kind: 'log', text })) },
    { fd: 2, lines: createOutputLines((text) => errorOutput.write(text)) },
  ]
  const errorOutput = createErrorOutput(showError)
  const position = createLifelinePosition()
  const events = createRunEvents({
    emit,
    tag,
    beforeDone() {
      for (const { lines } of rawOutput) lines.flush()
      errorOutput.flush()
    },
    onEnded: kill,
    onDone() {
      watch.stop()
      clearTimeout(startLimit)
      onDone()
    },
  })
  const watch = createBusyWatch({
    isWatched: () => alive && !events.done && !held,
    onUnresponsive: () => emit({ ev: 'unresponsive', ...tag }),
    onResponsive: () => emit({ ev: 'responsive', ...tag }),
  })
  const expansions = createExpansions(emit, tag)
  /** @type {NodeJS.Timeout | undefined} */
  let startLimit

  function kill() {
    stopping = true
    // Also after the process has exited: what it started may still run.
    killRunProcess(child)
  }

  // What the run process sent, also after its end (value expansions), counts
  // against one limit; over it, the run and its process end.
  let bytes = 0
  function withinLimit(chunk) {
    bytes += chunk.length
    if (bytes <= OUTPUT_BYTES_LIMIT) return true
    if (events.done) kill()
    else events.end(runnerMessage('eOutputSize', { n: OUTPUT_BYTES_LIMIT / 1024 / 1024 }))
    return false
  }

  // Held while the tab's lines wait to go out (../protocol.mjs): the run
  // process then waits on its own full channel, and is not unresponsive.
  let held = false
  function holdWhileQueued() {
    if (held || !alive || waitForRoom(tab, release)) return
    held = true
    channel?.pause()
  }
  function release() {
    if (!held) return
    held = false
    channel?.resume()
    watch.heard()
  }

  function answered() {
    heard = true
    if (!events.done) watch.heard()
  }

  /** @type {{ [T in Exclude<FromRunProcess['t'], 'ready'>]: (message: Extract<FromRunProcess, { t: T }>) => void }} */
  const messages = {
    entry: (message) => events.entry(entryFields(message)),
    clear: () => events.clear(),
    beat: () => {},
    expanded: ({ ref, node }) => expansions.answer(ref, node ?? null),
    // Raw output written before the end may still wait in its pipe: let it
    // be read first.
    end: ({ fatal }) =>
      setImmediate(() => {
        events.finish()
        if (fatal) kill()
      }),
    exit: () => {
      exitedItself = true
    },
  }

  /** Ends a run whose process cannot go on, with the entry that says why. */
  function failed(shown) {
    log.write(`run ended: ${shown.text}`)
    events.end(shown)
  }

  const reader = createMessageReader({
    onMessage(message) {
      // A spare taken before it was ready says so first; that is not the run's answer.
      if (isRecord(message) && message.t === 'ready') {
        clearTimeout(startLimit)
        return
      }
      answered()
      if (!isRecord(message) || !Object.hasOwn(messages, message.t)) return
      try {
        messages[message.t](/** @type {never} */ (message))
      } catch (error) {
        // A value that cannot be written out again, nested too deep for one.
        log.write(`run process sent a message that cannot be passed on: ${error?.message ?? error}`)
        events.end(runnerMessage('eRunUnpassable'))
      }
    },
    onUnreadable: failed,
  })
  /** Sends a message to the run process, in `parts` of its text; false when it cannot be sent. */
  function tell(parts) {
    const input = streams[CHANNEL_FDS.toRun]
    if (!input?.writable) return false
    // In one system call: a run process woken by the first part would
    // otherwise wait again for the rest.
    input.cork()
    try {
      for (const part of parts) input.write(part)
      return true
    } catch {
      return false
    } finally {
      input.uncork()
    }
  }

  /** Reads the run's process, and limits its start unless it is `ready`; answers how to stop. */
  function listen(ready) {
    const listeners = [
      ...rawOutput.map(({ fd, lines }) => ({
        stream: streams[fd],
        onData: (chunk) => withinLimit(chunk) && lines.write(chunk),
      })),
      {
        stream: channel,
        onData: (chunk) => {
          if (withinLimit(chunk)) reader.write(chunk)
          holdWhileQueued()
        },
      },
      { stream: streams[CHANNEL_FDS.lifeline], onData: (chunk) => withinLimit(chunk) && position.write(chunk) },
    ]
    for (const { stream, onData } of listeners) stream?.on('data', onData)
    const heardFrom = child
    // Kept for a process the run has left: ending it may fail.
    child.on('error', (error) => {
      if (!heard && heardFrom === child) failed(runnerMessage('eRunNoStart', { message: error.message }))
    })
    child.on('exit', onExit)
    if (!ready) startLimit = setTimeout(notStarted, startLimitMs)
    if (!child.pid) {
      // The system refused the process; its 'error' event follows.
      alive = false
    } else if (!sent) {
      failed(runnerMessage('eRunNoChannel'))
    }
    return () => {
      for (const { stream, onData } of listeners) stream?.off('data', onData)
      heardFrom.off('exit', onExit)
    }
  }

  function onExit(code, signal) {
    alive = false
    expansions.abandon()
    // A held channel may hold the process's last messages: it is read again
    // first, in the event loop's next turn.
    const wasHeld = held
    release()
    const settle = () => {
      const fields =
        !events.done && !stopping
          ? processEndEntry({
              code,
              signal,
              outOfMemory: errorOutput.outOfMemory(),
              line: position.line,
              exitedItself,
              heard,
            })
          : null
      if (fields) events.entry({ line: null, kind: 'error', ...fields })
      events.finish()
    }
    // Let the last raw output arrive before the run ends.
    setImmediate(wasHeld ? () => setImmediate(settle) : settle)
  }

  /** The run's process said nothing since it started: it never will. */
  function notStarted() {
    const shown = runnerMessage('eRunNoReady', { n: startLimitMs / 1000 })
    if (!nextProcess) return failed(shown)
    log.write(`${shown.text} Another starts the run again.`)
    unlisten()
    killRunProcess(child)
    let next
    try {
      next = nextProcess()
    } catch (error) {
      return failed(runnerMessage('eRunNoStart', { message: error?.message ?? error }))
    }
    nextProcess = null
    adopt(next.child)
    unlisten = listen(next.ready)
  }

  let unlisten = listen(ready)

  return {
    runId,
    /** Ends the run now; its process goes with it. */
    stop() {
      events.finish()
      kill()
    },
    expand(id, ref) {
      if (alive && !stopping && tell([JSON.stringify({ t: 'expand', id, ref }) + '\n'])) expansions.wait(ref)
      else expansions.refuse(ref)
    },
  }
}

/** Value expansions asked of the run process, each answered once. */
function createExpansions(emit, tag) {
  const waiting = new Set()
  const send = (ref, node) => emit({ ev: 'expanded', ...tag, ref, node })
  const answer = (ref, node) => {
    if (!waiting.delete(ref)) return
    try {
      send(ref, node)
    } catch {
      // A value nested too deep to be written out: the page gets the placeholder.
      send(ref, null)
    }
  }
  return {
    wait: (ref) => waiting.add(ref),
    answer,
    refuse: (ref) => send(ref, null),
    /** The process is gone: every expansion still waiting gets the placeholder. */
    abandon() {
      for (const ref of [...waiting]) answer(ref, null)
    },
  }
}

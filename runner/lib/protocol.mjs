// The line protocol's transport: one JSON object per line in, one per line out.
// `emit` is the only writer of standard output, so nothing but protocol lines
// ever reaches the host; diagnostics go to standard error or the log.
import { createInterface } from 'node:readline'

/** @typedef {import('../../protocol/messages.ts').EngineLine} EngineLine */
/** @typedef {(msg: EngineLine) => void} Emit */

// Lines emitted in one turn of the event loop leave in one write: a run that
// prints thousands of lines would otherwise spend most of the engine's time
// in one system call per line.
let queued = []

function writeQueued() {
  if (queued.length === 0) return
  const text = queued.join('')
  queued = []
  process.stdout.write(text)
}

// Standard output is synchronous on a pipe, so lines still queued when the
// process ends are written here, whatever ends it.
process.on('exit', writeQueued)

/**
 * Writes one message as a single line. Throws when the message cannot be serialised.
 * @type {Emit}
 */
export function emit(msg) {
  // JSON.stringify escapes line breaks and lone surrogates, so the line stays
  // whole and valid UTF-8.
  const line = JSON.stringify(msg)
  if (typeof line !== 'string') throw new TypeError('a protocol message must be a JSON value')
  if (queued.length === 0) setImmediate(writeQueued)
  queued.push(line + '\n')
}

/** Settles once every line emitted so far has been handed to the system. */
export function flushOutput() {
  writeQueued()
  // Standard output is asynchronous on some kinds of output: lines may still be queued.
  return new Promise((resolve) => process.stdout.write('', resolve))
}

/**
 * Hands each input line to `onMessage` as parsed JSON, or to `onMalformed`
 * when it is not JSON, as the lines arrive; resolves when the input ends.
 * Both handlers must return quickly: slow work is theirs to schedule.
 */
export function readMessages(input, onMessage, onMalformed) {
  const lines = createInterface({ input, crlfDelay: Infinity })
  lines.on('line', (line) => {
    if (line.trim() === '') return
    let msg
    try {
      msg = JSON.parse(line)
    } catch {
      onMalformed(line)
      return
    }
    onMessage(msg)
  })
  return new Promise((resolve) => {
    lines.on('close', resolve)
    input.on('error', () => lines.close())
  })
}

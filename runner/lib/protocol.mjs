// The line protocol's transport: one JSON object per line in, one per line out.
// `emit` is the only writer of standard output, so nothing but protocol lines
// ever reaches the host; diagnostics go to standard error or the log.
import { createLineSplitter } from './lines.mjs'
import { createOutputQueues } from './output-queues.mjs'

/** @typedef {import('../../protocol/messages.ts').EngineLine} EngineLine */
/** @typedef {(msg: EngineLine) => void} Emit */

/** Whether a tab's run may go on sending lines; when not, `onRoom` is called once it may. */
/** @typedef {(tab: string, onRoom: () => void) => boolean} WaitForRoom */

// Lines leave in turns, a share of every tab's queue in each write: one tab
// that prints without end cannot hold back the lines of another, and lines
// emitted together leave together rather than in one system call each.
const output = createOutputQueues({
  write: (text) => process.stdout.write(text),
  waitForDrain: (resume) => process.stdout.once('drain', resume),
})

// Standard output is synchronous on a pipe, so lines still queued when the
// process ends are written here, whatever ends it.
process.on('exit', () => output.writeAll())

/**
 * Writes one message as a single line. Throws when the message cannot be serialised.
 * @type {Emit}
 */
export function emit(msg) {
  // JSON.stringify escapes line breaks and lone surrogates, so the line stays
  // whole and valid UTF-8.
  const line = JSON.stringify(msg)
  if (typeof line !== 'string') throw new TypeError('a protocol message must be a JSON value')
  // A run's events wait in their tab's queue; the engine's own answers in one of their own.
  output.push('tab' in msg ? `tab ${msg.tab}` : 'engine', line + '\n')
}

/** @type {WaitForRoom} */
export function waitForRoom(tab, onRoom) {
  return output.waitForRoom(`tab ${tab}`, onRoom)
}

/** Settles once every line emitted so far has been handed to the system. */
export function flushOutput() {
  output.writeAll()
  // Standard output is asynchronous on some kinds of output: lines may still be queued.
  return new Promise((resolve) => process.stdout.write('', resolve))
}

/**
 * Hands each input line to `onMessage` as parsed JSON, or to `onMalformed`
 * when it is not JSON, as the lines arrive; resolves when the input ends.
 * Both handlers must return quickly: slow work is theirs to schedule.
 */
export function readMessages(input, onMessage, onMalformed) {
  const lines = createLineSplitter({
    onLine(bytes) {
      const line = bytes.toString('utf8')
      if (line.trim() === '') return
      let msg
      try {
        msg = JSON.parse(line)
      } catch {
        onMalformed(line)
        return
      }
      onMessage(msg)
    },
  })
  return new Promise((resolve) => {
    input.on('data', (chunk) => lines.write(chunk))
    input.on('end', () => {
      lines.flush()
      resolve(undefined)
    })
    input.on('error', resolve)
    input.on('close', resolve)
  })
}

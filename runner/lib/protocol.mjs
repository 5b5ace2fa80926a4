// The line protocol's transport: one JSON object per line in, one per line out.
// `emit` is the only writer of standard output, so nothing but protocol lines
// ever reaches the host; diagnostics go to standard error or the log.
import { createInterface } from 'node:readline'

/** Writes one message as a single line. Throws when the message cannot be serialised. */
export function emit(msg) {
  // JSON.stringify escapes line breaks and lone surrogates, so the line stays
  // whole and valid UTF-8.
  const line = JSON.stringify(msg)
  if (typeof line !== 'string') throw new TypeError('a protocol message must be a JSON value')
  process.stdout.write(line + '\n')
}

/** Settles once every line emitted so far has been handed to the system. */
export function flushOutput() {
  // Standard output is asynchronous on a pipe: lines may still be queued.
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

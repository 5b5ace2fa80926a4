// The engine's private log: engine events and the page's failure texts, one
// time-stamped entry each. Callers pass event texts only, never code, results
// or environment values. The file is kept under a size cap by dropping its
// oldest part.
import { open, mkdir, stat, truncate, appendFile } from 'node:fs/promises'
import { dirname } from 'node:path'
import { createSerialQueue } from './serial.mjs'
import { nullWhenMissing } from './missing.mjs'
import { removeStaleTemporaries, writeFileAtomic } from './atomic-write.mjs'

const MAX_ENTRY_CHARS = 4000
const DEFAULT_MAX_BYTES = 1024 * 1024
const DEFAULT_READ_BYTES = 256 * 1024

/** Cuts a text to `max` characters, marking the cut. */
export function capText(text, max = MAX_ENTRY_CHARS) {
  return text.length > max ? text.slice(0, max) + '… (cut)' : text
}

function entryLine(text, now) {
  // Continuation lines are indented so that every entry starts with its time.
  return `${now.toISOString()} ${capText(text).replace(/\r?\n/g, '\n    ')}\n`
}

/** Reads the last `bytes` of a file, starting at a line boundary when cut. */
async function readTail(path, bytes) {
  const handle = await nullWhenMissing(open(path, 'r'))
  if (!handle) return { text: '', cut: false }
  try {
    const { size } = await handle.stat()
    const start = Math.max(0, size - bytes)
    const buffer = Buffer.alloc(size - start)
    const { bytesRead } = await handle.read(buffer, 0, buffer.length, start)
    let body = buffer.subarray(0, bytesRead)
    if (start > 0) body = body.subarray(body.indexOf(10) + 1)
    return { text: body.toString('utf8'), cut: start > 0 }
  } finally {
    await handle.close()
  }
}

/**
 * A log kept in `path`. Writes are queued in order and never throw (a log
 * that cannot be written must not take requests down with it); `read` and
 * `clear` see every entry written before them.
 */
export function createLog(
  path,
  { maxBytes = DEFAULT_MAX_BYTES, readBytes = DEFAULT_READ_BYTES, now = () => new Date() } = {},
) {
  const queue = createSerialQueue()
  let size = null
  // Trimming the log rewrites it: an engine killed meanwhile left a temporary file.
  queue.run(() => removeStaleTemporaries(path))

  async function currentSize() {
    if (size === null)
      size = await stat(path).then(
        (s) => s.size,
        () => 0,
      )
    return size
  }

  async function dropOldest() {
    const { text } = await readTail(path, Math.floor(maxBytes / 2))
    await writeFileAtomic(path, text, { mode: 0o600 })
    size = Buffer.byteLength(text)
  }

  async function append(text) {
    const line = entryLine(text, now())
    const before = await currentSize()
    await mkdir(dirname(path), { recursive: true, mode: 0o700 })
    await appendFile(path, line, { mode: 0o600 })
    size = before + Buffer.byteLength(line)
    if (size > maxBytes) await dropOldest()
  }

  async function record() {
    return { ...(await readTail(path, readBytes)), path }
  }

  return {
    path,
    write(text) {
      queue
        .run(() => append(text))
        .catch((error) => {
          size = null
          process.stderr.write(`tessik engine: cannot write the log: ${error.message}\n`)
        })
    },
    read: () => queue.run(record),
    clear: () =>
      queue.run(async () => {
        await nullWhenMissing(truncate(path))
        size = 0
        return record()
      }),
    idle: () => queue.idle(),
  }
}

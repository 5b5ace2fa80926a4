// The saved session: what the page stored last, kept in one JSON file that
// only the user can read (it holds environment values).
import { isUtf8 } from 'node:buffer'
import { chmod, constants, copyFile, mkdir, readFile, rename } from 'node:fs/promises'
import { dirname } from 'node:path'
import { failure } from './failure.mjs'
import { isRecord } from './params.mjs'
import { createSerialQueue } from './serial.mjs'
import { removeStaleTemporaries, writeFileAtomic } from './atomic-write.mjs'
import { nullWhenMissing } from './missing.mjs'
import { sessionProblems } from './session-shape.mjs'

// Problems named in the log for one damaged file; the rest are counted.
const NAMED_PROBLEMS = 5

/**
 * What stored bytes hold: `{ unreadable }` with the reason when they hold no
 * session record; otherwise `{ state, damage }`, where `damage` says what the
 * page could not take whole (empty when nothing).
 */
function examine(bytes) {
  let state
  try {
    state = JSON.parse(bytes.toString('utf8'))
  } catch (error) {
    return { unreadable: error.message }
  }
  // Only records are ever stored, so anything else is damage.
  if (!isRecord(state)) return { unreadable: 'not a session record' }
  // Decoding replaced what was not UTF-8: the stored bytes would be lost.
  const problems = [...(isUtf8(bytes) ? [] : ['it is not valid UTF-8']), ...sessionProblems(state)]
  const more = problems.length > NAMED_PROBLEMS ? [`${problems.length - NAMED_PROBLEMS} more`] : []
  return { state, damage: [...problems.slice(0, NAMED_PROBLEMS), ...more] }
}

/**
 * The session kept in `path`. Loads and saves run in arrival order; saves
 * that queue up behind a write are merged into one write of the newest
 * state, and each is answered once a rename has stored it or a newer state.
 * A stored file that the page could not take whole is kept aside, or copied
 * aside, before anything overwrites it.
 */
export function createSession(path, { log, now = () => new Date() }) {
  const queue = createSerialQueue()
  let waitingSave = null
  // Whether this engine has looked at the stored file: until it has, a save
  // looks before it overwrites.
  let examined = false

  queue.run(async () => {
    const removed = await removeStaleTemporaries(path)
    if (removed > 0) log.write(`removed ${removed} temporary session files left by interrupted saves`)
  })

  const asideName = () => `${path}.broken-${now().toISOString().replace(/[:.]/g, '-')}`

  async function moveAside(reason) {
    const aside = asideName()
    try {
      await rename(path, aside)
    } catch (error) {
      log.write(`session file unreadable (${reason}) and not moved aside: ${error.message}`)
      throw failure('eSessionStuck', { path, message: error.message })
    }
    log.write(`session file unreadable (${reason}), kept as ${aside}`)
    throw failure('eSessionUnreadable', { path: aside })
  }

  async function copyAside(damage) {
    const aside = asideName()
    try {
      await copyFile(path, aside, constants.COPYFILE_EXCL)
      await chmod(aside, 0o600)
    } catch (error) {
      log.write(`session file does not fit (${damage.join('; ')}) and no copy is kept: ${error.message}`)
      throw failure('eSessionNoCopy', { path, message: error.message })
    }
    log.write(`session file does not fit (${damage.join('; ')}), a copy is kept as ${aside}`)
  }

  async function readStored() {
    examined = true
    return nullWhenMissing(readFile(path)).catch((error) => {
      throw failure('eSessionRead', { message: error.message })
    })
  }

  async function load() {
    const bytes = await readStored()
    if (bytes === null) return null
    const found = examine(bytes)
    if (found.unreadable) return moveAside(found.unreadable)
    if (found.damage.length > 0) await copyAside(found.damage)
    return found.state
  }

  /** Before the first save of a file this engine has not looked at: keep what does not fit. */
  async function keepUnexamined() {
    const bytes = await readStored().catch(() => null)
    if (bytes === null) return
    const found = examine(bytes)
    if (found.unreadable) await copyAside([found.unreadable])
    else if (found.damage.length > 0) await copyAside(found.damage)
  }

  return {
    load() {
      // A later save must not be merged into one queued before this load.
      waitingSave = null
      return queue.run(load)
    },
    save(state) {
      const text = JSON.stringify(state)
      if (waitingSave) {
        waitingSave.text = text
        return waitingSave.done
      }
      const batch = { text }
      waitingSave = batch
      batch.done = queue.run(async () => {
        if (waitingSave === batch) waitingSave = null
        if (!examined) await keepUnexamined()
        try {
          // The folder may have been removed while the engine ran.
          await mkdir(dirname(path), { recursive: true, mode: 0o700 })
          await writeFileAtomic(path, batch.text, { mode: 0o600 })
        } catch (error) {
          throw failure('eSessionSave', { message: error.message })
        }
      })
      return batch.done
    },
    idle: () => queue.idle(),
  }
}

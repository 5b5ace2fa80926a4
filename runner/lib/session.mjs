// The saved session: what the page stored last, kept in one JSON file that
// only the user can read (it holds environment values).
import { mkdir, readFile, rename } from 'node:fs/promises'
import { dirname } from 'node:path'
import { Failure } from './failure.mjs'
import { isRecord } from './params.mjs'
import { createSerialQueue } from './serial.mjs'
import { writeFileAtomic } from './atomic-write.mjs'
import { nullWhenMissing } from './missing.mjs'

/**
 * The session kept in `path`. Loads and saves run in arrival order; saves
 * that queue up behind a write are merged into one write of the newest
 * state, and each is answered once a rename has stored it or a newer state.
 */
export function createSession(path, { log, now = () => new Date() }) {
  const queue = createSerialQueue()
  let waitingSave = null

  async function moveAside(reason) {
    const aside = `${path}.broken-${now().toISOString().replace(/[:.]/g, '-')}`
    try {
      await rename(path, aside)
    } catch (error) {
      throw new Failure(`The session file ${path} cannot be read (${reason}) nor moved aside: ${error.message}`)
    }
    log.write(`session file unreadable (${reason}), kept as ${aside}`)
    throw new Failure(`The session file could not be read (${reason}). It was kept as ${aside}.`)
  }

  async function load() {
    const text = await nullWhenMissing(readFile(path, 'utf8')).catch((error) => {
      throw new Failure(`Cannot read the session: ${error.message}`)
    })
    if (text === null) return null
    let state
    try {
      state = JSON.parse(text)
    } catch (error) {
      return moveAside(error.message)
    }
    // Only records are ever stored, so anything else is damage.
    return isRecord(state) ? state : moveAside('not a session record')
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
        try {
          // The folder may have been removed while the engine ran.
          await mkdir(dirname(path), { recursive: true, mode: 0o700 })
          await writeFileAtomic(path, batch.text, { mode: 0o600 })
        } catch (error) {
          throw new Failure(`Cannot save the session: ${error.message}`)
        }
      })
      return batch.done
    },
    idle: () => queue.idle(),
  }
}

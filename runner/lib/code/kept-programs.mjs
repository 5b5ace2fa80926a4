// The tabs' last programs as instrumented, kept on disk from one engine to
// the next: a window that opens runs its tabs' code again, and a large
// program then starts without being parsed and instrumented again. Each file
// is named by a digest of the source, of the options that shape the result
// and of the code that made it, so a file is only ever read for exactly the
// input it was made from; a folder that cannot be used only costs the speed.
import { createHash } from 'node:crypto'
import { readFileSync, readdirSync } from 'node:fs'
import { mkdir, readdir, rm, stat } from 'node:fs/promises'
import { join } from 'node:path'
import { writeFileAtomic } from '../atomic-write.mjs'

// What makes a program's instrumented text: this folder's modules, the
// pinned versions of the transformers they call, and the Node.js they run
// on (its source maps place compiled namespaces).
const MAKERS = new URL('./', import.meta.url)
const LOCK_FILE = new URL('../../package-lock.json', import.meta.url)
// The newest files stay; a tab's code that no window ran for this long is read whole again.
export const KEPT_FILES = 32
const PROGRAM_FILE = /^[0-9a-f]{64}\.js$/

/** A digest of the code that instruments programs. */
export function makersDigest() {
  const hash = createHash('sha256')
  for (const name of readdirSync(MAKERS).sort()) {
    if (name.endsWith('.mjs'))
      hash
        .update(name)
        .update('\0')
        .update(readFileSync(new URL(name, MAKERS)))
        .update('\0')
  }
  return hash.update(readFileSync(LOCK_FILE)).update(process.version).digest('hex')
}

/**
 * Answers `{ get(source, options), put(tab, source, options, code), forget(tab), save() }`
 * over the folder `dir`. `get` answers the kept instrumented code of `source`
 * with `options`, or null. `put` records a tab's last program and `forget`
 * drops it; `save()` writes the recorded programs and leaves at most `limit`
 * files, the newest. `makers()` names the code that instruments (a digest).
 * @param {string} dir
 * @param {{ limit?: number, makers?: () => string }} [settings]
 */
export function createKeptPrograms(dir, { limit = KEPT_FILES, makers = makersDigest } = {}) {
  /** @type {string | null} */
  let version = null
  /** @type {Map<string, { source: string, options: object, code: string }>} */
  const latest = new Map()

  function nameOf(source, options) {
    version ??= makers()
    return createHash('sha256')
      .update(version)
      .update(JSON.stringify(options))
      .update('\0')
      .update(source)
      .digest('hex')
  }

  /** Leaves the newest `limit` programs, and nothing else: not the temporary file of a write cut short. */
  async function prune() {
    const names = await readdir(dir)
    const dated = await Promise.all(
      names.map((name) =>
        stat(join(dir, name)).then(
          (info) => ({ name, at: PROGRAM_FILE.test(name) ? info.mtimeMs : -Infinity }),
          () => ({ name, at: -Infinity }),
        ),
      ),
    )
    const old = dated.sort((a, b) => b.at - a.at).filter((file, index) => index >= limit || file.at === -Infinity)
    await Promise.all(old.map(({ name }) => rm(join(dir, name), { force: true, recursive: true })))
  }

  return {
    get(source, options) {
      try {
        return readFileSync(join(dir, `${nameOf(source, options)}.js`), 'utf8')
      } catch {
        return null
      }
    },
    put(tab, source, options, code) {
      latest.set(tab, { source, options, code })
    },
    forget(tab) {
      latest.delete(tab)
    },
    async save() {
      if (latest.size === 0) return
      try {
        await mkdir(dir, { recursive: true, mode: 0o700 })
        for (const { source, options, code } of latest.values()) {
          await writeFileAtomic(join(dir, `${nameOf(source, options)}.js`), code)
        }
        await prune()
      } catch {
        // Kept programs only save time; the next engine reads its code whole.
      }
    },
  }
}

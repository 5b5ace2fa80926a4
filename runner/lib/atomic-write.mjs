// Replaces a file in one step: the new content goes to a temporary file in
// the same folder, is flushed to the disk, and is renamed over the target,
// so a crash leaves either the old file or the new one, never a mix.
import { open, rename, rm } from 'node:fs/promises'
import { basename, dirname, join } from 'node:path'

let counter = 0

/**
 * Writes `data` to `target`. `mode` is the file's permission bits (the
 * umask's default for new files when left out); `owner` {uid, gid} is kept
 * when the process may set it.
 * @param {string} target
 * @param {string | Uint8Array} data
 * @param {{ mode?: number, owner?: { uid: number, gid: number } }} [options]
 */
export async function writeFileAtomic(target, data, { mode, owner } = {}) {
  const temporary = join(dirname(target), `.${basename(target)}.${process.pid}.${++counter}.tmp`)
  const handle = await open(temporary, 'wx', mode ?? 0o666)
  try {
    // The umask may have narrowed the mode given to open.
    if (mode !== undefined) await handle.chmod(mode)
    if (owner) await handle.chown(owner.uid, owner.gid).catch(() => {})
    await handle.writeFile(data)
    await handle.sync()
    await handle.close()
    await rename(temporary, target)
  } catch (error) {
    await handle.close().catch(() => {})
    await rm(temporary, { force: true })
    throw error
  }
}

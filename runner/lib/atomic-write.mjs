// Replaces a file in one step: the new content goes to a temporary file in
// the same folder, is flushed to the disk, and is renamed over the target,
// so a crash leaves either the old file or the new one, never a mix.
import { open, readdir, rename, rm, stat } from 'node:fs/promises'
import { basename, dirname, join } from 'node:path'

let counter = 0

// A write takes milliseconds: a temporary file this old is stale whoever made it.
const STALE_AFTER_MS = 10 * 60_000

function temporaryName(target, pid, serial) {
  return join(dirname(target), `.${basename(target)}.${pid}.${serial}.tmp`)
}

function isRunning(pid) {
  if (pid === process.pid) return true
  try {
    process.kill(pid, 0)
    return true
  } catch (error) {
    return error.code === 'EPERM'
  }
}

/**
 * Writes `data` to `target`. `mode` is the file's permission bits (the
 * umask's default for new files when left out); `owner` {uid, gid} is kept
 * when the process may set it.
 * @param {string} target
 * @param {string | Uint8Array} data
 * @param {{ mode?: number, owner?: { uid: number, gid: number } }} [options]
 */
export async function writeFileAtomic(target, data, { mode, owner } = {}) {
  const temporary = temporaryName(target, process.pid, ++counter)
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

/**
 * Removes the temporary files of `target` that writes left behind when their
 * process was killed: those of processes that no longer run, and any that
 * is old. Answers how many were removed.
 */
export async function removeStaleTemporaries(target) {
  const prefix = `.${basename(target)}.`
  const names = await readdir(dirname(target)).catch(() => [])
  let removed = 0
  for (const name of names) {
    const match = name.startsWith(prefix) ? /^(\d+)\.(\d+)\.tmp$/.exec(name.slice(prefix.length)) : null
    if (!match) continue
    const path = temporaryName(target, match[1], match[2])
    const stale =
      !isRunning(Number(match[1])) ||
      (await stat(path).then(
        (info) => Date.now() - info.mtimeMs > STALE_AFTER_MS,
        () => false,
      ))
    if (
      stale &&
      (await rm(path).then(
        () => true,
        () => false,
      ))
    )
      removed++
  }
  return removed
}

// The user's files: reading, writing with a check for outside changes, and
// choosing working directories. Paths must be absolute.
//
// `mtime` is the file's change stamp: a 52-bit fingerprint of its bytes. A
// time stamp is not enough, because file systems keep times at the kernel's
// clock tick, so two writes within one tick look alike; any outside change of
// the content changes the fingerprint.
import { createHash } from 'node:crypto'
import { constants } from 'node:fs'
import { access, lstat, open, readlink, stat } from 'node:fs/promises'
import { dirname, isAbsolute, resolve } from 'node:path'
import { Failure, failure, systemFailure } from './failure.mjs'
import { stringParam, flagParam } from './params.mjs'
import { writeFileAtomic } from './atomic-write.mjs'
import { nullWhenMissing } from './missing.mjs'

export const MAX_FILE_BYTES = 5 * 1024 * 1024
const MAX_LINKS = 40
const CHUNK_BYTES = 64 * 1024

export function changeStamp(bytes) {
  return parseInt(createHash('sha256').update(bytes).digest('hex').slice(0, 13), 16)
}

function absolutePath(params) {
  const path = stringParam(params, 'path')
  if (!isAbsolute(path)) throw new Failure(`The path must be absolute: ${path}`)
  if (path.includes('\0')) throw new Failure('The path must not contain a NUL character.')
  return resolve(path)
}

/** Fails with the page's message for a system error. */
function rethrow(error) {
  throw error instanceof Failure ? error : systemFailure(error)
}

/**
 * The bytes of a regular file of at most MAX_FILE_BYTES. FIFOs and devices
 * are refused before they are opened, so none can stall the engine; the
 * opened file is checked again in case the path was swapped meanwhile.
 */
async function readRegularFile(path) {
  const info = await stat(path)
  if (!info.isFile()) throw failure('eNotFile')
  if (info.size > MAX_FILE_BYTES) throw failure('eTooBig')
  const handle = await open(path, constants.O_RDONLY | constants.O_NONBLOCK | constants.O_NOCTTY)
  try {
    if (!(await handle.stat()).isFile()) throw failure('eNotFile')
    const chunks = []
    let total = 0
    for (;;) {
      const { bytesRead, buffer } = await handle.read(Buffer.alloc(CHUNK_BYTES), 0, CHUNK_BYTES, null)
      if (bytesRead === 0) break
      total += bytesRead
      // The file may have grown since it was measured.
      if (total > MAX_FILE_BYTES) throw failure('eTooBig')
      chunks.push(buffer.subarray(0, bytesRead))
    }
    return Buffer.concat(chunks, total)
  } finally {
    await handle.close()
  }
}

/** The path a write lands on: symbolic links of the last component followed, dangling ones too. */
async function writeTarget(path) {
  for (let hops = 0; hops < MAX_LINKS; hops++) {
    const info = await nullWhenMissing(lstat(path))
    if (!info?.isSymbolicLink()) return path
    path = resolve(dirname(path), await readlink(path))
  }
  throw failure('eLinkLoop')
}

/** The target's mode and owner, or null when it does not exist. */
async function existingFile(target) {
  const info = await nullWhenMissing(stat(target))
  if (!info) return null
  if (!info.isFile()) throw failure('eNotFile')
  return { mode: info.mode & 0o7777, owner: { uid: info.uid, gid: info.gid } }
}

/** True when the file on disk is not the one whose stamp is `expected`. */
async function changedSince(target, expected) {
  try {
    return changeStamp(await readRegularFile(target)) !== expected
  } catch (error) {
    // Gone, grown past the limit or replaced by something else: changed.
    if (error.code === 'ENOENT' || error.msg) return true
    throw error
  }
}

/**
 * Whether writing must stop for a conflict. With `mtime` the file must still
 * be the version the page saw; with `mtime` null the page saw no version, and
 * since the engine cannot tell whether the user agreed to replace an existing
 * file, an existing target is a conflict too, so that the page asks first.
 * `force` and a write without `mtime` (an export to a picked path) skip it.
 */
async function isConflict(target, exists, params, force) {
  if (force || !('mtime' in params)) return false
  const { mtime } = params
  if (mtime === null) return exists
  if (typeof mtime !== 'number') throw new Failure('The parameter "mtime" must be a number or null.')
  return !exists || changedSince(target, mtime)
}

export async function readFile(params) {
  const path = absolutePath(params)
  try {
    const bytes = await readRegularFile(path)
    return { path, text: bytes.toString('utf8'), mtime: changeStamp(bytes) }
  } catch (error) {
    rethrow(error)
  }
}

export async function writeFile(params) {
  const path = absolutePath(params)
  const text = stringParam(params, 'text')
  const force = flagParam(params, 'force')
  try {
    const target = await writeTarget(path)
    const existing = await existingFile(target)
    if (await isConflict(target, existing !== null, params, force)) return { path, mtime: null, conflict: true }
    const bytes = Buffer.from(text, 'utf8')
    await writeFileAtomic(target, bytes, existing ?? {})
    return { path, mtime: changeStamp(bytes), conflict: false }
  } catch (error) {
    rethrow(error)
  }
}

export async function directory(params) {
  const path = absolutePath(params)
  try {
    if (!(await stat(path)).isDirectory()) throw failure('eNotDirectory')
    // A working directory must be enterable and listable.
    await access(path, constants.R_OK | constants.X_OK)
    return path
  } catch (error) {
    rethrow(error)
  }
}

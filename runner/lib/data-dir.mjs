// The engine's private folder: the session, the packages and the log live here.
import { mkdirSync, chmodSync } from 'node:fs'
import { homedir } from 'node:os'
import { isAbsolute, join } from 'node:path'

/** `$XDG_DATA_HOME/tessik`, or `~/.local/share/tessik` when that is unset or not absolute. */
export function dataDirectory(env = process.env) {
  const base = env.XDG_DATA_HOME
  // XDG base directories must be absolute; a relative value is ignored.
  const root = base && isAbsolute(base) ? base : join(homedir(), '.local', 'share')
  return join(root, 'tessik')
}

/**
 * Creates the folder readable only by the user. An existing folder is set to
 * 0700 too, because the session inside holds the user's environment values.
 * Throws the system error when it cannot be made.
 */
export function makePrivateDirectory(dir) {
  mkdirSync(dir, { recursive: true, mode: 0o700 })
  chmodSync(dir, 0o700)
}

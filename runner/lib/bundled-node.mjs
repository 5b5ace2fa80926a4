// The Node.js that ships with the program, in node/bin beside runner/. When the
// engine runs on it, npm is the one shipped beside it, started by this same
// node: npm from PATH, or the node its `#!/usr/bin/env node` line finds there,
// could be any version the system happens to have.
import { existsSync } from 'node:fs'
import { dirname, join } from 'node:path'
import { fileURLToPath } from 'node:url'

/** The folder that holds `runner/`. */
export const RESOURCE_DIR = dirname(dirname(dirname(fileURLToPath(import.meta.url))))

/** Whether `execPath` is the node in `resourceDir`'s node/bin. */
export function isBundledNode(execPath = process.execPath, resourceDir = RESOURCE_DIR) {
  return dirname(execPath) === join(resourceDir, 'node', 'bin')
}

/** How npm is started: `{ file, args }`, the program and the arguments before npm's own. */
export function npmProgram(execPath = process.execPath, resourceDir = RESOURCE_DIR) {
  const bundledNpm = join(resourceDir, 'node', 'bin', 'npm')
  if (isBundledNode(execPath, resourceDir) && existsSync(bundledNpm)) return { file: execPath, args: [bundledNpm] }
  return { file: 'npm', args: [] }
}

// What the about box and the preferences show of the engine's surroundings:
// the Node.js and npm versions, the system, the installed font families and
// the third-party licence texts shipped with the engine.
import { readFile } from 'node:fs/promises'
import { arch, release, type } from 'node:os'
import { join } from 'node:path'
import { isBundledNode, npmProgram, RESOURCE_DIR } from './bundled-node.mjs'
import { runCommand } from './command.mjs'
import { nullWhenMissing } from './missing.mjs'

const LICENSES_FILE = join(RESOURCE_DIR, 'runner', 'generated', 'licenses.txt')

async function systemName() {
  const osRelease = await readFile('/etc/os-release', 'utf8').catch(() => '')
  const pretty = /^PRETTY_NAME="?([^"\n]*)"?$/m.exec(osRelease)?.[1]
  const kernel = `${type()} ${release()}, ${arch()}`
  return pretty ? `${pretty}, ${kernel}` : kernel
}

/** The npm version text, or the empty text when npm cannot be asked. */
async function npmVersion() {
  const npm = npmProgram()
  return (await runCommand(npm.file, [...npm.args, '--version']).catch(() => '')).trim()
}

export async function aboutRecord(dataDir) {
  const [npm, system] = await Promise.all([npmVersion(), systemName()])
  return {
    node: process.versions.node,
    bundled: isBundledNode(),
    npm,
    system,
    data: dataDir,
  }
}

/** The installed font families, sorted, each once. */
export async function fontFamilies() {
  const output = await runCommand('fc-list', ['--format', '%{family[0]}\n'])
  const families = new Set(
    output
      .split('\n')
      .map((line) => line.trim())
      .filter(Boolean),
  )
  return [...families].sort((a, b) => a.localeCompare(b))
}

/** The licence texts written at build time, or null when they were not shipped. */
export function licenseTexts() {
  return nullWhenMissing(readFile(LICENSES_FILE, 'utf8'))
}

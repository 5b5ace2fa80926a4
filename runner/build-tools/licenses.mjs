// Writes the licence texts of the third-party packages that ship with the
// program: the page's and the engine's npm dependencies (development-only
// packages are left out). Usage: node licenses.mjs <out file> <package dir>...
import { existsSync, readFileSync, readdirSync, writeFileSync, mkdirSync } from 'node:fs'
import { dirname, join } from 'node:path'

const LICENSE_FILE = /^(licen[cs]e|copying|notice)(\.|-|$)/i

function shippedPackages(packageDir) {
  const lock = JSON.parse(readFileSync(join(packageDir, 'package-lock.json'), 'utf8'))
  return (
    Object.entries(lock.packages)
      .filter(([path, entry]) => path.startsWith('node_modules/') && !entry.dev && !entry.devOptional)
      .map(([path]) => join(packageDir, path))
      // Optional packages for other platforms are never installed.
      .filter((folder) => existsSync(join(folder, 'package.json')))
  )
}

function licenseSection(folder) {
  const manifest = JSON.parse(readFileSync(join(folder, 'package.json'), 'utf8'))
  const license =
    typeof manifest.license === 'string' ? manifest.license : (manifest.license?.type ?? 'see the package')
  const files = readdirSync(folder)
    .filter((name) => LICENSE_FILE.test(name))
    .sort()
  const texts = files.map((name) => readFileSync(join(folder, name), 'utf8').trim())
  const body = texts.length ? texts.join('\n\n') : `License: ${license} (the package holds no license file).`
  return {
    key: `${manifest.name}@${manifest.version}`,
    text: `${manifest.name} ${manifest.version} (${license})\n\n${body}\n`,
  }
}

const [outFile, ...packageDirs] = process.argv.slice(2)
const sections = new Map()
for (const folder of packageDirs.flatMap(shippedPackages)) {
  const section = licenseSection(folder)
  sections.set(section.key, section.text)
}
const ordered = [...sections.entries()].sort(([a], [b]) => a.localeCompare(b)).map(([, text]) => text)
mkdirSync(dirname(outFile), { recursive: true })
writeFileSync(outFile, ordered.join(`\n${'-'.repeat(72)}\n\n`))
console.log(`licenses: ${ordered.length} packages written to ${outFile}`)

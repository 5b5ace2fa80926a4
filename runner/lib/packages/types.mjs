// The type declarations of an installed package, as the editor's TypeScript
// service reads them: every declaration file of the package (or, when it has
// none, of its @types package) and its package.json, so that the service can
// follow the package's "types" entry. Paths look like
// "file:///node_modules/<name>/<path>", "@" written as it is.
import { readdir, readFile, stat } from 'node:fs/promises'
import { join, relative, sep } from 'node:path'

const DECLARATION = /\.d\.[cm]?ts$/
// One answer is one line to the page; keep it within what it handles well.
const MAX_FILES = 2000
const MAX_BYTES = 8 * 1024 * 1024

/** The @types package that holds declarations for `name`: "@a/b" -> "@types/a__b". */
export function typesPackageOf(name) {
  return `@types/${name.replace(/^@([^/]+)\//, '$1__')}`
}

/**
 * Paths of the declaration files below `folder`, sorted. Links are not
 * followed, so nothing outside the folder is reached, and nested node_modules
 * folders belong to other packages.
 */
async function declarationPaths(folder) {
  const found = []
  const pending = [folder]
  while (pending.length > 0 && found.length < MAX_FILES) {
    const dir = pending.shift()
    const entries = await readdir(dir, { withFileTypes: true }).catch(() => [])
    for (const entry of entries.sort((a, b) => (a.name < b.name ? -1 : 1))) {
      const path = join(dir, entry.name)
      if (entry.isDirectory() && entry.name !== 'node_modules') pending.push(path)
      else if (entry.isFile() && DECLARATION.test(entry.name)) found.push(path)
    }
  }
  return found.slice(0, MAX_FILES)
}

/** The `TypeFile`s of the package `name` found in `folder`; empty when it has no declarations. */
async function typeFilesIn(folder, name) {
  const paths = await declarationPaths(folder)
  if (paths.length === 0) return []
  const files = []
  let budget = MAX_BYTES
  for (const path of [join(folder, 'package.json'), ...paths]) {
    const size = await stat(path).then(
      (info) => (info.isFile() ? info.size : Infinity),
      () => Infinity,
    )
    if (size > budget) continue
    const content = await readFile(path, 'utf8').catch(() => null)
    if (content === null) continue
    budget -= size
    files.push({ filePath: `file:///node_modules/${name}/${relative(folder, path).split(sep).join('/')}`, content })
  }
  return files
}

/**
 * The declaration files of the installed package `name`. `folderOf(name)`
 * gives a package's real folder inside node_modules, or null.
 */
export async function packageTypeFiles(name, folderOf) {
  for (const candidate of [name, typesPackageOf(name)]) {
    const folder = await folderOf(candidate)
    const files = folder ? await typeFilesIn(folder, candidate) : []
    if (files.length > 0) return files
  }
  return []
}

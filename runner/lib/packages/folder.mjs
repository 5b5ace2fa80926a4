// The shared package folder: a package.json whose dependencies are the
// packages the user installed, and the node_modules folder npm fills. Every
// path handed out here stays inside the folder.
import { mkdir, readFile, realpath, writeFile } from 'node:fs/promises'
import { join, sep } from 'node:path'
import { failure } from '../failure.mjs'
import { isRecord } from '../params.mjs'
import { nullWhenMissing } from '../missing.mjs'
import { isPackageName } from './spec.mjs'

/** The folder below the data folder; Node runs resolve packages from it too. */
export function packageFolderOf(dataDir) {
  return join(dataDir, 'packages')
}

async function readJson(path) {
  const text = await nullWhenMissing(readFile(path, 'utf8'))
  if (text === null) return null
  try {
    return JSON.parse(text)
  } catch {
    return null
  }
}

function packageInfo(name, manifest) {
  const info = { name }
  if (typeof manifest?.version === 'string') info.version = manifest.version
  if (typeof manifest?.description === 'string') info.description = manifest.description
  return info
}

export function createPackageFolder(root) {
  const manifestPath = join(root, 'package.json')
  const modules = join(root, 'node_modules')

  async function installedNames() {
    const manifest = await readJson(manifestPath)
    const dependencies = isRecord(manifest?.dependencies) ? manifest.dependencies : {}
    return Object.keys(dependencies).filter(isPackageName).sort()
  }

  /**
   * The real folder of a package in node_modules, or null when it is missing
   * or lies outside node_modules, as the target of a link may.
   */
  async function folderOf(name) {
    const inside = await nullWhenMissing(realpath(join(modules, name)))
    const base = await nullWhenMissing(realpath(modules))
    return inside && base && inside.startsWith(base + sep) ? inside : null
  }

  return {
    root,
    /** Creates the folder with its package.json, so npm never picks a folder above it. */
    async prepare() {
      await mkdir(root, { recursive: true, mode: 0o700 })
      await writeFile(manifestPath, JSON.stringify({ private: true, dependencies: {} }, null, 2) + '\n', {
        flag: 'wx',
      }).catch((error) => {
        if (error.code !== 'EEXIST') throw error
      })
    },
    /** The installed packages as `PackageInfo` records, sorted by name. */
    async list() {
      const names = await installedNames()
      return Promise.all(
        names.map(async (name) => {
          const folder = await folderOf(name)
          return packageInfo(name, folder && (await readJson(join(folder, 'package.json'))))
        }),
      )
    },
    /** `name` when the user installed it; eBadName or eNoPackage otherwise. */
    async installedName(name) {
      if (!isPackageName(name)) throw failure('eBadName', { spec: name })
      if (!(await installedNames()).includes(name)) throw failure('eNoPackage', { spec: name })
      return name
    },
    folderOf,
  }
}

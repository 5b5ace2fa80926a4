// How the user's code reaches modules: `require`, `import()` and the import
// declarations rewritten into calls. Relative paths are taken from the run's
// working directory; packages are looked for from there and then in the
// shared package folder. A package found in neither fails with an error that
// names it, so the page can offer to install it. Errors about a module that
// the code itself names speak of the code as `importer` names it and of the
// path as the code wrote it.
import { createRequire, isBuiltin } from 'node:module'
import { dirname, join, relative } from 'node:path'
import { fileURLToPath, pathToFileURL } from 'node:url'
import { isBareSpecifier, packageName } from '../package-name.mjs'

/** Set on the error of a package that is not installed: the package's name. */
export const MISSING_PACKAGE = Symbol('missing package')

function missingPackage(specifier, importer) {
  const error = /** @type {NodeJS.ErrnoException} */ (
    new Error(`Cannot find package '${specifier}' imported from ${importer}`)
  )
  error.code = 'ERR_MODULE_NOT_FOUND'
  error[MISSING_PACKAGE] = packageName(specifier)
  return error
}

function firstFound(places, find, notFoundCode, fail) {
  for (const place of places) {
    try {
      return find(place)
    } catch (error) {
      if (error?.code !== notFoundCode) throw error
    }
  }
  throw fail()
}

const THIS_FILE = fileURLToPath(import.meta.url)
const FROM_HERE = ` imported from ${THIS_FILE}`

/** A path as the code in `dir` would write it. */
function writtenFrom(dir, path) {
  const written = relative(dir, path)
  return written.startsWith('../') ? written : `./${written}`
}

/**
 * Node's text for a module that the code imports names the module that
 * imported it, which is this file, and the absolute path it looked for, with
 * a suggestion by absolute path; the text names the code and the path as
 * written instead, and suggests a path relative to the code's folder.
 */
function asWritten(error, { specifier, url, importer, dir }) {
  const message = error?.message
  if (typeof message !== 'string' || !message.includes(FROM_HERE) || !url.startsWith('file:')) return
  error.message = message
    .replace(`'${fileURLToPath(url)}'`, `'${specifier}'`)
    .replace(FROM_HERE, ` imported from ${importer}`)
    .replace(/(Did you mean to import ")(\/[^"]*)"/, (_, start, path) => `${start}${writtenFrom(dir, path)}"`)
}

/**
 * `userFile`: the path the code runs as (in its working directory);
 * `packagesDir`: the shared package folder (holding node_modules);
 * `importer`: the code as errors name it.
 */
export function createModuleAccess({ userFile, packagesDir, importer }) {
  const packagesFile = join(packagesDir, '[packages]')
  const requirers = [createRequire(userFile), createRequire(packagesFile)]
  const parents = [pathToFileURL(userFile).href, pathToFileURL(packagesFile).href]
  const dir = dirname(userFile)

  function resolveForRequire(specifier) {
    if (isBuiltin(specifier)) return specifier
    if (isBareSpecifier(specifier)) {
      return firstFound(
        requirers,
        (r) => r.resolve(specifier),
        'MODULE_NOT_FOUND',
        () => missingPackage(specifier, importer),
      )
    }
    try {
      return requirers[0].resolve(specifier)
    } catch (error) {
      // Node lists the files that required, and the code's is a path of ours.
      if (error?.code === 'MODULE_NOT_FOUND' && typeof error.message === 'string') {
        error.message = error.message.replace(`\n- ${userFile}`, `\n- ${importer}`)
      }
      throw error
    }
  }

  function resolveForImport(specifier) {
    if (isBuiltin(specifier)) return specifier
    if (!isBareSpecifier(specifier)) return new URL(specifier, parents[0]).href
    return firstFound(
      parents,
      (parent) => import.meta.resolve(specifier, parent),
      'ERR_MODULE_NOT_FOUND',
      () => missingPackage(specifier, importer),
    )
  }

  async function importModule(specifier, options) {
    const url = resolveForImport(specifier)
    try {
      return await import(url, options)
    } catch (error) {
      asWritten(error, { specifier, url, importer, dir })
      throw error
    }
  }

  const userRequire = (specifier) => requirers[0](resolveForRequire(String(specifier)))
  userRequire.resolve = (specifier) => resolveForRequire(String(specifier))
  userRequire.cache = requirers[0].cache

  return {
    require: userRequire,
    import: (specifier, options) => importModule(String(specifier), options),
    meta: {
      url: parents[0],
      filename: userFile,
      dirname: dir,
      resolve: (specifier) => resolveForImport(String(specifier)),
    },
  }
}

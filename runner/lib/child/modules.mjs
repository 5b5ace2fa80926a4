// How the user's code reaches modules: `require`, `import()` and the import
// declarations rewritten into calls. Relative paths are taken from the run's
// working directory; packages are looked for from there and then in the
// shared package folder. A package found in neither fails with an error that
// names it, so the page can offer to install it.
import { createRequire, isBuiltin } from 'node:module'
import { dirname, join } from 'node:path'
import { fileURLToPath, pathToFileURL } from 'node:url'
import { isBareSpecifier, packageName } from '../package-name.mjs'

/** Set on the error of a package that is not installed: the package's name. */
export const MISSING_PACKAGE = Symbol('missing package')

function missingPackage(specifier) {
  const error = /** @type {NodeJS.ErrnoException} */ (new Error(`Cannot find package '${specifier}'`))
  error.code = 'ERR_MODULE_NOT_FOUND'
  error[MISSING_PACKAGE] = packageName(specifier)
  return error
}

function firstFound(places, find, notFoundCode, specifier) {
  for (const place of places) {
    try {
      return find(place)
    } catch (error) {
      if (error?.code !== notFoundCode) throw error
    }
  }
  throw missingPackage(specifier)
}

const THIS_FILE = fileURLToPath(import.meta.url)

// Node names the module that imported, and for the user's imports that is
// this file, which means nothing to them.
async function importFromHere(url, options) {
  try {
    return await import(url, options)
  } catch (error) {
    const suffix = ` imported from ${THIS_FILE}`
    if (error?.code === 'ERR_MODULE_NOT_FOUND' && error.message?.endsWith(suffix)) {
      error.message = error.message.slice(0, -suffix.length)
    }
    throw error
  }
}

/**
 * `userFile`: the path the code runs as (in its working directory);
 * `packagesDir`: the shared package folder (holding node_modules).
 */
export function createModuleAccess({ userFile, packagesDir }) {
  const packagesFile = join(packagesDir, '[packages]')
  const requirers = [createRequire(userFile), createRequire(packagesFile)]
  const parents = [pathToFileURL(userFile).href, pathToFileURL(packagesFile).href]

  function resolveForRequire(specifier) {
    if (isBuiltin(specifier) || !isBareSpecifier(specifier)) return requirers[0].resolve(specifier)
    return firstFound(requirers, (r) => r.resolve(specifier), 'MODULE_NOT_FOUND', specifier)
  }

  function resolveForImport(specifier) {
    if (isBuiltin(specifier)) return specifier
    if (!isBareSpecifier(specifier)) return new URL(specifier, parents[0]).href
    return firstFound(parents, (parent) => import.meta.resolve(specifier, parent), 'ERR_MODULE_NOT_FOUND', specifier)
  }

  const userRequire = (specifier) => requirers[0](resolveForRequire(String(specifier)))
  userRequire.resolve = (specifier) => resolveForRequire(String(specifier))
  userRequire.cache = requirers[0].cache

  return {
    require: userRequire,
    import: async (specifier, options) => importFromHere(resolveForImport(String(specifier)), options),
    meta: {
      url: parents[0],
      filename: userFile,
      dirname: dirname(userFile),
      resolve: (specifier) => resolveForImport(String(specifier)),
    },
  }
}

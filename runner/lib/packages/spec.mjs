// Which package names and specs the engine hands to npm. Only packages from
// the registry are accepted: npm reads a spec that looks like a path, a URL,
// a git host, a tarball or an alias as an order to fetch from elsewhere, and a
// spec beginning with "-" as one of its options.
import { failure } from '../failure.mjs'

const MAX_NAME_CHARS = 214
const MAX_VERSION_CHARS = 256

// A name, optionally scoped; it begins with a letter or digit, so it can be
// neither an option nor a relative path.
const NAME = /^(?:@[A-Za-z0-9][A-Za-z0-9._~-]*\/)?[A-Za-z0-9][A-Za-z0-9._~-]*$/
// A version, a range or a tag: no "/", ":" or "\", so never a path, URL or
// git host.
const VERSION = /^[A-Za-z0-9^~<>=*+|_ .-]+$/
// npm takes a spec ending like a tarball file name for a file to install.
const TARBALL_NAME = /\.(?:tgz|tar|tar\.gz)$/i

export function isPackageName(name) {
  return typeof name === 'string' && name.length <= MAX_NAME_CHARS && NAME.test(name) && !TARBALL_NAME.test(name)
}

function isVersionPart(version) {
  return (
    version.length <= MAX_VERSION_CHARS &&
    VERSION.test(version) &&
    // A leading "." names a folder; outer spaces are not part of a range.
    !version.startsWith('.') &&
    version.trim() === version &&
    !TARBALL_NAME.test(version)
  )
}

/**
 * Splits a registry spec ("name", "name@version-or-range-or-tag", scoped
 * names too) into `{ name, version }` (`version` null when absent); any other
 * spec fails with eBadName.
 */
export function parseRegistrySpec(spec) {
  const at = spec.indexOf('@', 1)
  const name = at === -1 ? spec : spec.slice(0, at)
  const version = at === -1 ? null : spec.slice(at + 1)
  if (!isPackageName(name) || (version !== null && !isVersionPart(version))) {
    throw failure('eBadName', { spec })
  }
  return { name, version }
}

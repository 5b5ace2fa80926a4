// Names of packages as import specifiers spell them.

const NOT_BARE = /^(?:\.{1,2}(?:\/|$)|\/|[A-Za-z][A-Za-z0-9+.-]*:)/

/** True for a specifier that names a package: not relative, absolute or a URL. */
export function isBareSpecifier(specifier) {
  return specifier !== '' && !NOT_BARE.test(specifier)
}

/** The package a bare specifier belongs to: "lodash/fp" -> "lodash", "@a/b/c" -> "@a/b". */
export function packageName(specifier) {
  const parts = specifier.split('/')
  return specifier.startsWith('@') ? parts.slice(0, 2).join('/') : parts[0]
}

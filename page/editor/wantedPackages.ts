/** JSX in the code: "<" directly followed by a letter, digit, "_" or ">". */
const jsxTag = /<[A-Za-z0-9_>]/

/**
 * The "name@version" keys of the installed packages that the code uses, sorted by
 * UTF-16 code units; names that are not installed are left out.
 */
export function wantedPackages(
  code: string,
  jsx: boolean,
  scanImports: (code: string) => string[],
  installedVersion: (name: string) => string | null,
): string[] {
  const names = new Set(scanImports(code))
  if (jsx && jsxTag.test(code)) names.add('react')
  const sorted = [...names].sort((a, b) => (a < b ? -1 : a > b ? 1 : 0))
  const keys: string[] = []
  for (const name of sorted) {
    const version = installedVersion(name)
    if (version) keys.push(`${name}@${version}`)
  }
  return keys
}

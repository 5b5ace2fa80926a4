// The packages dialog's rules: whether the query is something to install at
// once or to search for, what a row offers, and the package argument each button hands npm.
import type { PackageInfo } from '../../../protocol/messages'

/** A name (optionally scoped) followed by "@" and a version or range; case does not matter. */
export const installSpecPattern = /^(@[a-z0-9~_][\w.~-]*\/)?[a-z0-9~_][\w.~-]*@[\w.~^<>=*+-]+$/i

export function isInstallSpec(query: string): boolean {
  return installSpecPattern.test(query.trim())
}

/**
 * The npm install argument for a search result: its name at its version, or the
 * bare name (npm's latest) when the result has no version, never "name@undefined".
 */
export function resultSpec(info: PackageInfo): string {
  return info.version ? `${info.name}@${info.version}` : info.name
}

export const updateSpec = (name: string) => `${name}@latest`

export type RowAction =
  | { kind: 'status'; text: 'installing' | 'pleaseWait' }
  | { kind: 'manage' }
  | { kind: 'installed' }
  | { kind: 'install'; text: 'install' | 'update'; label: 'installPackage' | 'updatePackage'; spec: string }

/**
 * What a package row shows on its right: the status while it changes; Update
 * and Remove in the installed list; for a search result, Installed at the
 * installed version, else a button that installs the result's version: Update
 * when the package is installed, also without a version, else Install.
 */
export function rowAction(
  info: PackageInfo,
  inResults: boolean,
  busy: string,
  installed: PackageInfo | undefined,
): RowAction {
  if (busy === info.name) return { kind: 'status', text: inResults ? 'installing' : 'pleaseWait' }
  if (!inResults) return { kind: 'manage' }
  if (info.version !== undefined && info.version === installed?.version) return { kind: 'installed' }
  return installed === undefined
    ? { kind: 'install', text: 'install', label: 'installPackage', spec: resultSpec(info) }
    : { kind: 'install', text: 'update', label: 'updatePackage', spec: resultSpec(info) }
}

/**
 * The list the dialog shows: the search results while there are some, else
 * the installed packages; a name that comes again is dropped, since the rows
 * are known by their names.
 */
export function shownPackages(found: readonly PackageInfo[] | null, list: readonly PackageInfo[]): PackageInfo[] {
  const seen = new Set<string>()
  return (found ?? list).filter((info) => !seen.has(info.name) && seen.add(info.name))
}

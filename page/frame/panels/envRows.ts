// The environment dialog's rules: which names a variable may have, and the
// first problem of a list of rows.
import type { EnvVar } from '../../workspace/model'

const envNamePattern = /^[A-Za-z_][A-Za-z0-9_]*$/

/** A letter or an underscore, then letters, digits and underscores; the empty name breaks it. */
export function isEnvName(name: string): boolean {
  return envNamePattern.test(name)
}

export interface EnvProblem {
  key: 'envBadName' | 'envTwice'
  name: string
}

/** The first row with a bad name, else the first that repeats a name above it, else null. */
export function envProblem(rows: readonly EnvVar[]): EnvProblem | null {
  const bad = rows.find((row) => !isEnvName(row.key))
  if (bad) return { key: 'envBadName', name: bad.key }
  const seen = new Set<string>()
  for (const row of rows) {
    if (seen.has(row.key)) return { key: 'envTwice', name: row.key }
    seen.add(row.key)
  }
  return null
}

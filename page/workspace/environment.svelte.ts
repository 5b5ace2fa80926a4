// The environment variables every run gets. They live apart from the workspace
// so a tab can read them without importing the workspace that owns it.

export interface EnvVar {
  key: string
  value: string
}

export class Environment {
  rows: EnvVar[] = $state([])

  /** The rows as one record for a run: empty keys skipped, a later row winning. */
  record(): Record<string, string> {
    // fromEntries defines own properties, so even a key like "__proto__" is kept.
    return Object.fromEntries(this.rows.filter((row) => row.key !== '').map((row) => [row.key, row.value]))
  }
}

/** The page's environment variables, held for the workspace. */
export const environment = new Environment()

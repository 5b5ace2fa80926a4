// The environment variables every run gets. They live apart from the workspace
// so a tab can read them without reaching the workspace that owns it.
import type { EnvVar, RunEnvironment } from './model'

export class Environment implements RunEnvironment {
  rows: EnvVar[] = $state([])

  /** The rows as one record for a run: empty keys skipped, a later row winning. */
  record(): Record<string, string> {
    // fromEntries defines own properties, so even a key like "__proto__" is kept.
    return Object.fromEntries(this.rows.filter((row) => row.key !== '').map((row) => [row.key, row.value]))
  }
}

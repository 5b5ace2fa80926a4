// The release notes open by themselves once per version, after the session
// that remembers the version last seen has loaded.
import { appVersion } from '../shell/version'
import type { Workspace } from '../workspace/workspace.svelte'

/** Whether the release notes are due: the news last seen is not this version's. */
export function newsDue(seen: string, version: string): boolean {
  return seen !== version
}

/** Calls `show` when the news is due, and marks it seen; call while the root layout is set up. */
export function showNewsWhenDue(workspace: Workspace, show: () => void): void {
  $effect(() => {
    if (workspace.ready && newsDue(workspace.seen, appVersion)) {
      workspace.seen = appVersion
      show()
    }
  })
}

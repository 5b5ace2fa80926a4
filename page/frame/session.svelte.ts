// The session's round trip while the page is up: it loads at start, every
// change of what it holds is saved 400 ms later, and it is saved at once when
// the page unloads or before the window closes.
import { on } from 'svelte/events'
import type { CloseHook } from '../shell/native'
import type { Workspace } from '../workspace/workspace.svelte'

/** Starts keeping the session of `workspace`; call while the root layout is set up. */
export function keepSession(workspace: Workspace, guardClose: (hook: CloseHook) => void): void {
  void workspace.load()
  // A failed save lets the user keep the window.
  guardClose(() => workspace.flushBeforeClose())
  // The snapshot is taken here, so that the effect depends on all of it.
  $effect(() => {
    if (workspace.ready) workspace.saveSoon(workspace.snapshot())
  })
  $effect(() => on(window, 'beforeunload', () => void workspace.flush()))
}

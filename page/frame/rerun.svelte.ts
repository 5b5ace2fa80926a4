// The automatic re-runs of the active tab when what its run depends on
// changes: the run options, or the installed packages.
import { untrack } from 'svelte'
import { runOptions, settings } from '../shell/settings.svelte'
import type { PackageStore } from '../workspace/packages.svelte'
import type { Workspace } from '../workspace/workspace.svelte'

/**
 * Whether changed run options call for running the active tab again. The first
 * options seen after the session loaded (`last` empty) are only recorded.
 */
export function rerunForOptions(last: string, current: string, autoRun: boolean): boolean {
  return last !== '' && last !== current && autoRun
}

/** Runs the active tab again on those changes, once the session has loaded; call while the root layout is set up. */
export function rerunOnChanges(workspace: Workspace, packageStore: PackageStore): void {
  packageStore.onchange = () => {
    if (workspace.ready) workspace.active?.autoRun()
  }
  let lastRunOptions = ''
  // Nothing but the options is a dependency.
  $effect(() => {
    const options = JSON.stringify(runOptions())
    if (!workspace.ready) return
    untrack(() => {
      if (rerunForOptions(lastRunOptions, options, settings.autoRun)) workspace.active?.autoRun()
      lastRunOptions = options
    })
  })
}

// How the views reach the page's model: the page's start-up builds it once and
// mounts the root with it in the Svelte context; every component takes it from
// there with these getters, never from a module of its own.
import { getContext } from 'svelte'
import type { CallKernel } from '../shell/engine-client'
import type { CloseHook } from '../shell/native'
import type { PackageStore } from './packages.svelte'
import type { Workspace } from './workspace.svelte'

/** The page's one workspace and package store, its engine requests, and the host hooks the root layout needs. */
export interface PageModel {
  workspace: Workspace
  packageStore: PackageStore
  /** A request to the engine, for the dialogs that ask it directly (the font list, the log). */
  callKernel: CallKernel
  /** Puts a text on the clipboard; true when it got there. */
  copyText(text: string): Promise<boolean>
  /** Calls the listener with the engine client's offline flag, now and on each change. */
  onOffline(listener: (offline: boolean) => void): void
  /** Runs the hook before the window closes; its answer says whether the window may close. */
  guardClose(hook: CloseHook): void
}

const key = Symbol('page model')

/** The context to mount the root with. */
export function pageContext(model: PageModel): Map<symbol, PageModel> {
  return new Map([[key, model]])
}

export function getPageModel(): PageModel {
  const model = getContext<PageModel | undefined>(key)
  if (!model) throw new Error('the page model is missing: mount the root with pageContext(model)')
  return model
}

export function getWorkspace(): Workspace {
  return getPageModel().workspace
}

export function getPackageStore(): PackageStore {
  return getPageModel().packageStore
}

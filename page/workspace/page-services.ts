// The page's real collaborators for tabs and the workspace: the engine client,
// the settings, the catalogue, the dialogs, the pickers and the window's timers.
// Tests build their own.
import { alertDialog, confirmDialog, showDialog } from '../shell/dialogs.svelte'
import { callKernel, onKernelEvent, onKernelLost, sendToKernel } from '../shell/engine'
import { entryText, languageTag, translate } from '../shell/i18n.svelte'
import { pickPath } from '../shell/native'
import { applySettings, editorFontDefaults, runOptions, settings } from '../shell/settings.svelte'
import { windowClock } from './clock'
import { environment } from './environment.svelte'
import { entrySeq, runSeq } from './sequence'
import type { TabServices } from './tab.svelte'
import type { WorkspaceServices } from './workspace.svelte'

export const pageTabServices: TabServices = {
  sendToKernel,
  settings,
  runOptions: () => runOptions(),
  languageTag,
  translate,
  environment,
  clock: windowClock,
  randomUUID: () => crypto.randomUUID(),
  entrySeq,
  runSeq,
}

function localStorageOrNull(): Storage | null {
  return globalThis.localStorage ?? null
}

export const pageWorkspaceServices: WorkspaceServices = {
  tab: pageTabServices,
  callKernel,
  onKernelEvent,
  onKernelLost,
  showDialog,
  alertDialog,
  confirmDialog,
  pickPath,
  translate,
  entryText,
  settings,
  applySettings: (record) => applySettings(record),
  editorFontDefaults,
  storage: localStorageOrNull,
  randomUUID: () => crypto.randomUUID(),
  clock: windowClock,
}

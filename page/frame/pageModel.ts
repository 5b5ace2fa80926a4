// The page's real model, built once by the page's start-up: the workspace and
// the package store over the engine client, the settings, the catalogue, the
// in-page dialogs, the native pickers and the window's timers.
import { alertDialog, confirmDialog, showDialog } from '../shell/dialogs.svelte'
import type { EngineClient } from '../shell/engine-client'
import { hostBridge, restartOf } from '../shell/host'
import { entryText, languageTag, translate } from '../shell/i18n.svelte'
import { copyText, guardClose, pickPath } from '../shell/native'
import { windowClock } from '../shell/clock'
import { pageStorage } from '../shell/pageStorage'
import { applySettings, editorFontDefaults, runOptions, settings } from '../shell/settings.svelte'
import { PageChannel } from '../results/webview/channel'
import type { PageModel } from '../workspace/context'
import { Environment } from '../workspace/environment.svelte'
import type { TabServices } from '../workspace/model'
import { PackageStore } from '../workspace/packages.svelte'
import { Sequence } from '../workspace/sequence'
import { Workspace } from '../workspace/workspace.svelte'

export function createPageModel(engine: EngineClient): PageModel {
  const randomUUID = () => crypto.randomUUID()
  const tab: TabServices = {
    sendToKernel: engine.sendToKernel,
    settings,
    runOptions: () => runOptions(),
    languageTag,
    translate,
    environment: new Environment(),
    clock: windowClock,
    randomUUID,
    entrySeq: new Sequence(0),
    // Run ids start from the time the page's code loads, so each page load has its own.
    runSeq: new Sequence(Date.now()),
    pageChannel: (owner) => new PageChannel(owner, windowClock),
  }
  const workspace = new Workspace({
    tab,
    callKernel: engine.callKernel,
    onKernelEvent: engine.onKernelEvent,
    onKernelLost: engine.onKernelLost,
    showDialog,
    alertDialog,
    confirmDialog,
    pickPath,
    translate,
    entryText,
    settings,
    applySettings: (record) => applySettings(record),
    editorFontDefaults,
    storage: pageStorage,
    restarted: restartOf(hostBridge),
    randomUUID,
    clock: windowClock,
  })
  return {
    workspace,
    packageStore: new PackageStore(engine.callKernel),
    callKernel: engine.callKernel,
    copyText,
    onOffline: engine.onOffline,
    guardClose,
  }
}

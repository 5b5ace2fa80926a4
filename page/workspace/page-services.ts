// The page's real collaborators for tabs: the engine client, the settings, the
// catalogue and the window's timers. Tests build their own.
import { sendToKernel } from '../shell/engine'
import { languageTag, translate } from '../shell/i18n.svelte'
import { runOptions, settings } from '../shell/settings.svelte'
import { windowClock } from './clock'
import { environment } from './environment.svelte'
import { entrySeq, runSeq } from './sequence'
import type { TabServices } from './tab.svelte'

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

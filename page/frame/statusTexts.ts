// What the status bar says, apart from its markup.
import { withCount, type MessageKey, type PlaceholderArgs } from '../shell/i18n.svelte'

type Translate = (key: MessageKey, args?: PlaceholderArgs) => string

export interface StatusMode {
  key: 'engineOff' | 'live' | 'manual'
  /** The class of the mode: the red "lost", the dim "off", or none. */
  look: 'lost' | 'off' | ''
  /** Read out as soon as it appears: the engine is gone. */
  alert: boolean
}

/** The engine's and the run's mode; a lost engine says so whatever `autoRun` is. */
export function statusMode(offline: boolean, autoRun: boolean): StatusMode {
  if (offline) return { key: 'engineOff', look: 'lost', alert: true }
  return autoRun ? { key: 'live', look: '', alert: false } : { key: 'manual', look: 'off', alert: false }
}

/** The console count button's text, or null when there is no button. */
export function consoleCountText(count: number, translate: Translate): string | null {
  return count === 0 ? null : withCount(translate('console'), count)
}

/** The error count button's text, or null when there is no button. */
export function errorCountText(count: number, translate: Translate): string | null {
  if (count === 0) return null
  return translate(count === 1 ? 'oneError' : 'manyErrors', { n: count })
}

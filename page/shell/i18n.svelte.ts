// The message catalogue and the interface language, read at each call so
// views follow a change of the `language` setting at once.

import { en, type MessageKey, type MessageTable } from './messages/en'
import { pt } from './messages/pt'
import { es } from './messages/es'
import { ja } from './messages/ja'
import { zh } from './messages/zh'
import {
  fillPlaceholders,
  isLanguageId,
  languageTagOf,
  pickStartupLanguage,
  pickSystemLanguage,
  withDetailIn,
  type LanguageId,
  type PlaceholderArgs,
} from './language'
import { settings } from './settings.svelte'
import { pageStorage } from './pageStorage'

export { languages, isLanguageId, fillPlaceholders, type LanguageId, type PlaceholderArgs } from './language'
export type { MessageKey, MessageTable } from './messages/en'

export const messageTables: Readonly<Record<LanguageId, MessageTable>> = { pt, en, es, ja, zh }

const languageStorageKey = 'tessik.language'

function storedLanguage(): string | null {
  try {
    return pageStorage()?.getItem(languageStorageKey) ?? null
  } catch {
    return null
  }
}

export const systemLanguage: LanguageId = pickSystemLanguage(globalThis.navigator?.languages ?? [])

/** The language the page started in; the editor's own texts stay in it for this page load. */
export const startupLanguage: LanguageId = pickStartupLanguage(storedLanguage(), systemLanguage)

export function currentLanguage(): LanguageId {
  return isLanguageId(settings.language) ? settings.language : systemLanguage
}

export function languageTag(): string {
  return languageTagOf(currentLanguage())
}

/** A label with a shortcut or a count in brackets, "Preferences (Ctrl+,)", as the interface language writes it. */
export function withDetail(label: string, detail: string | number): string {
  return withDetailIn(currentLanguage(), label, detail)
}

/** A name followed by its count in brackets, or the bare name for none. */
export function withCount(name: string, count: number): string {
  return count === 0 ? name : withDetail(name, count)
}

export function isMessageKey(id: unknown): id is MessageKey {
  return typeof id === 'string' && Object.hasOwn(en, id)
}

export function translate(key: MessageKey, args?: PlaceholderArgs): string {
  return fillPlaceholders(messageTables[currentLanguage()][key], args)
}

/** The catalogue text of `msg` when its id is one of our keys, else `fallback`. */
export function translateMessage(msg: unknown, fallback = ''): string {
  if (msg === null || typeof msg !== 'object') return fallback
  const { id, args } = msg as { id?: unknown; args?: unknown }
  return isMessageKey(id) ? fillPlaceholders(messageTables[currentLanguage()][id], args) : fallback
}

export function entryText(entry: { msg?: unknown; text?: string }): string | undefined {
  return entry.msg ? translateMessage(entry.msg, entry.text) : entry.text
}

/** Mirrors the chosen language into local storage so the next start can pick the editor's texts early. */
export function saveLanguage(): void {
  try {
    const store = pageStorage()
    if (isLanguageId(settings.language)) store?.setItem(languageStorageKey, settings.language)
    else store?.removeItem(languageStorageKey)
  } catch {
    // Storage may be full or switched off; the language still applies to this page load.
  }
}

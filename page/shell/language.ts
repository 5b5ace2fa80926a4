// Choosing the interface language and filling message placeholders: plain
// functions, so they can be checked without a browser.

export const languages = [
  { id: 'pt', label: 'Português', tag: 'pt-BR' },
  { id: 'en', label: 'English', tag: 'en' },
  { id: 'es', label: 'Español', tag: 'es' },
  { id: 'ja', label: '日本語', tag: 'ja' },
  { id: 'zh', label: '简体中文', tag: 'zh-CN' },
] as const

export type LanguageId = (typeof languages)[number]['id']

/** Placeholder values by name; anything else given as arguments counts as none. */
export type PlaceholderArgs = Record<string, unknown>

export function isLanguageId(value: unknown): value is LanguageId {
  return languages.some((language) => language.id === value)
}

/** The first preferred language whose first two letters name one of ours; else English. */
export function pickSystemLanguage(preferred: readonly string[]): LanguageId {
  for (const tag of preferred) {
    const id = String(tag).slice(0, 2).toLowerCase()
    if (isLanguageId(id)) return id
  }
  return 'en'
}

/** The language kept from the last session when it is one of ours, else the system's. */
export function pickStartupLanguage(stored: unknown, system: LanguageId): LanguageId {
  return isLanguageId(stored) ? stored : system
}

export function languageTagOf(id: LanguageId): string {
  return languages.find((language) => language.id === id)!.tag
}

// How each language sets a detail in brackets after a label, as its own texts
// write "Run (Ctrl+Enter)": Chinese with full-width brackets and no space.
const detailBrackets: Record<LanguageId, readonly [string, string]> = {
  pt: [' (', ')'],
  en: [' (', ')'],
  es: [' (', ')'],
  ja: [' (', ')'],
  zh: ['（', '）'],
}

/** `label` followed by `detail` in brackets, in the way of `language`. */
export function withDetailIn(language: LanguageId, label: string, detail: string | number): string {
  const [open, close] = detailBrackets[language]
  return `${label}${open}${detail}${close}`
}

const placeholder = /\{(\w+)\}/g

/**
 * Replaces each "{name}" that `args` has as an own property; every other
 * placeholder stays as written. One pass, so a value holding "{x}" is kept.
 */
export function fillPlaceholders(text: string, args: unknown = {}): string {
  if (args === null || typeof args !== 'object') return text
  const values = args as PlaceholderArgs
  return text.replace(placeholder, (whole, name: string) =>
    Object.hasOwn(values, name) ? String(values[name]) : whole,
  )
}

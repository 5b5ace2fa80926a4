// The user's preferences: one reactive record read by every view.
import type { RunOptions } from '../../protocol/messages'

export interface Settings {
  language: string
  autoRun: boolean
  lineWrap: boolean
  closeBrackets: boolean
  scrolling: string
  confirmClose: boolean
  typescript: boolean
  jsx: boolean
  theme: string
  ligatures: boolean
  invisibles: boolean
  font: string
  fontSize: number
  lineNumbers: boolean
  activeLine: boolean
  showTabBar: boolean
  outputHighlighting: boolean
  showActivityBar: boolean
  showOutput: boolean
  vertical: boolean
  showConsole: boolean
  split: number
  showWebView: boolean
  webSplit: number
  autocomplete: boolean
  hoverInfo: boolean
  signatures: boolean
  linting: boolean
  vim: boolean
  printWidth: number
  tabWidth: number
  semicolons: boolean
  singleQuotes: boolean
  bracketSpacing: boolean
  trailingComma: string
  arrowParens: string
  installScripts: boolean
  expressionResults: boolean
  matchLines: boolean
  showUndefined: boolean
  loopProtection: boolean
  magicComments: boolean
}

export type { RunOptions }

/** The code font settings that the font-size reset and legacy sessions go back to. */
export const editorFontDefaults = Object.freeze({
  font: 'JetBrains Mono',
  fontSize: 14,
  lineNumbers: true,
  activeLine: true,
})

// Field order matters: the session copy and `applySettings` follow it.
export const settingsDefaults: Readonly<Settings> = Object.freeze({
  language: 'auto',
  autoRun: true,
  lineWrap: true,
  closeBrackets: true,
  scrolling: 'automatic',
  confirmClose: false,
  typescript: true,
  jsx: true,
  theme: 'pimzel-dark',
  ligatures: true,
  invisibles: false,
  ...editorFontDefaults,
  showTabBar: true,
  outputHighlighting: true,
  showActivityBar: true,
  showOutput: true,
  vertical: false,
  showConsole: false,
  split: 51,
  showWebView: true,
  webSplit: 50,
  autocomplete: true,
  hoverInfo: true,
  signatures: true,
  linting: false,
  vim: false,
  printWidth: 80,
  tabWidth: 2,
  semicolons: true,
  singleQuotes: false,
  bracketSpacing: true,
  trailingComma: 'all',
  arrowParens: 'always',
  installScripts: false,
  expressionResults: true,
  matchLines: true,
  showUndefined: false,
  loopProtection: true,
  magicComments: true,
})

export const settings: Settings = $state({ ...settingsDefaults })

const settingNames = Object.keys(settingsDefaults) as (keyof Settings)[]

/**
 * Copies every field of `record` whose type matches the default's into
 * `target`. Ranges are not checked: the controls that write a field keep it in
 * range, and a stored value reaches the readers as it was saved.
 */
export function applySettings(record: unknown, target: Settings = settings): void {
  if (record === null || typeof record !== 'object') return
  const source = record as Record<string, unknown>
  for (const name of settingNames) {
    if (!Object.hasOwn(source, name)) continue
    const value = source[name]
    if (typeof value === typeof settingsDefaults[name]) {
      ;(target as unknown as Record<string, unknown>)[name] = value
    }
  }
}

export function runOptions(source: Settings = settings): RunOptions {
  return {
    expressionResults: source.expressionResults,
    showUndefined: source.showUndefined,
    loopProtection: source.loopProtection,
    magicComments: source.magicComments,
    typescript: source.typescript,
    jsx: source.jsx,
  }
}

// The preferences as a fixed table: six pages of fields, each field a check
// box, a number, a choice or one of the special controls, and the rules the
// number fields keep.
import type { MessageKey } from '../../shell/i18n.svelte'
import type { Settings } from '../../shell/settings.svelte'

type KeysOf<T> = { [K in keyof Settings]: Settings[K] extends T ? K : never }[keyof Settings]
export type BoolSetting = KeysOf<boolean>
export type NumberSetting = KeysOf<number>
export type TextSetting = KeysOf<string>

export type SpecialKind = 'language' | 'scrolling' | 'theme' | 'font' | 'size'

/** A value of a choice and the key of its text. */
export type ChoiceOption = readonly [string, MessageKey]

export interface FieldDescription {
  /** The name cell's text. */
  label: MessageKey
  bool?: BoolSetting
  /** The text beside a check box. */
  text?: MessageKey
  num?: NumberSetting
  min?: number
  max?: number
  pick?: TextSetting
  options?: readonly ChoiceOption[]
  kind?: string
}

export interface PreferencePage {
  label: MessageKey
  /** Path data in a 20 x 20 view box. */
  icon: string
  fields: readonly FieldDescription[]
}

export type FieldShape = 'check' | 'number' | 'choice' | SpecialKind

const specialKinds: readonly string[] = ['language', 'scrolling', 'theme', 'font']

/** Which control a field gets; a field of an unknown kind is the size field. */
export function fieldShape(field: FieldDescription): FieldShape {
  if (field.bool !== undefined) return 'check'
  if (field.num !== undefined) return 'number'
  if (field.pick !== undefined) return 'choice'
  return specialKinds.includes(field.kind ?? '') ? (field.kind as SpecialKind) : 'size'
}

export const fontSizeRange = { min: 8, max: 40 }

/**
 * The number a number field stores for the text typed into it: rounded (a
 * half up), `fallback` for an empty, zero or unreadable input, then kept
 * within `min`..`max`.
 */
export function normaliseNumber(text: string, min: number, max: number, fallback: number = min): number {
  let n = Math.round(Number(text))
  if (n === 0 || Number.isNaN(n)) n = fallback
  return Math.min(max, Math.max(min, n))
}

/** The font choices: the current font, the default one, then the installed families, each once. */
export function fontChoices(current: string, defaultFont: string, installed: readonly string[]): string[] {
  return [...new Set([current, defaultFont, ...installed])]
}

export const scrollingOptions = [
  ['standard', 'scrollStandard'],
  ['synchronous', 'scrollSynchronous'],
  ['automatic', 'scrollAutomatic'],
] as const

export const preferencePages: readonly PreferencePage[] = [
  {
    label: 'pGeneral',
    icon: 'M3 5h8M15 5h2M3 10h2M9 10h8M3 15h8M15 15h2M13 3v4M7 8v4M13 13v4',
    fields: [
      { label: 'language', kind: 'language' },
      { label: 'fAutoRun', bool: 'autoRun', text: 'fAutoRunText' },
      { label: 'fLineWrap', bool: 'lineWrap', text: 'fLineWrapText' },
      { label: 'fCloseBrackets', bool: 'closeBrackets', text: 'fCloseBracketsText' },
      { label: 'fScrolling', kind: 'scrolling' },
      { label: 'fConfirm', bool: 'confirmClose', text: 'fConfirmText' },
      { label: 'fVim', bool: 'vim', text: 'fVimText' },
    ],
  },
  {
    label: 'pBuild',
    icon: 'M3 6l7-4 7 4v8l-7 4-7-4zM3 6l7 4 7-4M10 10v8',
    fields: [
      { label: 'fTypeScript', bool: 'typescript', text: 'fTypeScriptText' },
      { label: 'fJsx', bool: 'jsx', text: 'fJsxText' },
    ],
  },
  {
    label: 'pIntelliSense',
    icon: 'M3 4h14v9H9l-4 4v-4H3zM7 8.500h.1M10 8.500h.1M13 8.500h.1',
    fields: [
      { label: 'fSuggestions', bool: 'autocomplete', text: 'fSuggestionsText' },
      { label: 'fDetails', bool: 'hoverInfo', text: 'fDetailsText' },
      { label: 'fParameters', bool: 'signatures', text: 'fParametersText' },
      { label: 'fProblems', bool: 'linting', text: 'fProblemsText' },
    ],
  },
  {
    label: 'pFormat',
    icon: 'M3 4h14M3 8h9M3 12h14M3 16h6',
    fields: [
      { label: 'fWidth', num: 'printWidth', min: 40, max: 200 },
      { label: 'fIndent', num: 'tabWidth', min: 1, max: 8 },
      { label: 'fSemicolons', bool: 'semicolons', text: 'fSemicolonsText' },
      { label: 'fQuotes', bool: 'singleQuotes', text: 'fQuotesText' },
      { label: 'fBraces', bool: 'bracketSpacing', text: 'fBracesText' },
      {
        label: 'fTrailingComma',
        pick: 'trailingComma',
        options: [
          ['all', 'commaAll'],
          ['es5', 'commaEs5'],
          ['none', 'commaNone'],
        ],
      },
      {
        label: 'fArrows',
        pick: 'arrowParens',
        options: [
          ['always', 'arrowAlways'],
          ['avoid', 'arrowAvoid'],
        ],
      },
    ],
  },
  {
    label: 'pLook',
    icon: 'M2 16L7 4l5 12M4 12h6M18 16v-6a3 3 0 1 0 0 4',
    fields: [
      { label: 'fTheme', kind: 'theme' },
      { label: 'fFont', kind: 'font' },
      { label: 'fSize', kind: 'size' },
      { label: 'fLigatures', bool: 'ligatures', text: 'fLigaturesText' },
      { label: 'fLineNumbers', bool: 'lineNumbers', text: 'fLineNumbersText' },
      { label: 'fInvisibles', bool: 'invisibles', text: 'fInvisiblesText' },
      { label: 'fActiveLine', bool: 'activeLine', text: 'fActiveLineText' },
      { label: 'fTabBar', bool: 'showTabBar', text: 'fTabBarText' },
      { label: 'fOutputColors', bool: 'outputHighlighting', text: 'fOutputColorsText' },
      { label: 'fActivityBar', bool: 'showActivityBar', text: 'fActivityBarText' },
    ],
  },
  {
    label: 'pAdvanced',
    icon: 'M7 5l-5 5 5 5M13 5l5 5-5 5',
    fields: [
      { label: 'fResults', bool: 'expressionResults', text: 'fResultsText' },
      // The same text as the View menu's entry.
      { label: 'fAlign', bool: 'matchLines', text: 'alignOutput' },
      { label: 'fMagic', bool: 'magicComments', text: 'fMagicText' },
      { label: 'fUndefined', bool: 'showUndefined', text: 'fUndefinedText' },
      { label: 'fLoops', bool: 'loopProtection', text: 'fLoopsText' },
    ],
  },
]

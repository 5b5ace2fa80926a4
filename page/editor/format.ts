import type { Settings } from '../shell/settings.svelte'

/** The settings the formatter reads. */
export type FormatSettings = Pick<
  Settings,
  | 'typescript'
  | 'printWidth'
  | 'tabWidth'
  | 'semicolons'
  | 'singleQuotes'
  | 'bracketSpacing'
  | 'trailingComma'
  | 'arrowParens'
>

export interface FormatResult {
  formatted: string
  cursorOffset: number
}

/**
 * Formats `code` with Prettier, loaded on first call. The parser follows the
 * `typescript` setting, not the tab's file. Prettier's errors reach the caller.
 */
export async function format(code: string, cursorOffset: number, settings: FormatSettings): Promise<FormatResult> {
  const [prettier, babel, estree] = await Promise.all([
    import('prettier/standalone'),
    import('prettier/plugins/babel'),
    import('prettier/plugins/estree'),
  ])
  return prettier.formatWithCursor(code, {
    cursorOffset,
    parser: settings.typescript ? 'babel-ts' : 'babel',
    plugins: [babel, estree],
    printWidth: settings.printWidth,
    tabWidth: settings.tabWidth,
    semi: settings.semicolons,
    singleQuote: settings.singleQuotes,
    bracketSpacing: settings.bracketSpacing,
    trailingComma: settings.trailingComma as 'all' | 'es5' | 'none',
    arrowParens: settings.arrowParens as 'always' | 'avoid',
  })
}

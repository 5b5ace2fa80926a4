/** A token colour rule; `foreground` is hex without "#". */
export interface ThemeRule {
  token: string
  foreground?: string
  fontStyle?: string
}

/** A theme as the editor accepts it, plus optional CSS custom properties. */
export interface ThemeDefinition {
  base: 'vs' | 'vs-dark' | 'hc-black' | 'hc-light'
  inherit: boolean
  rules: ThemeRule[]
  colors: Record<string, string>
  /** Window chrome colours; only the application themes have them. */
  ui?: Record<string, string>
  /** Value colours overriding those derived from the rules. */
  vars?: Record<string, string>
}

export const pimzelDarkTheme: ThemeDefinition = {
  base: 'vs-dark',
  inherit: true,
  rules: [
    { token: '', foreground: 'f8f8f2' },
    { token: 'comment', foreground: '6272a4' },
    { token: 'string', foreground: 'f1fa8c' },
    { token: 'number', foreground: 'bd93f9' },
    { token: 'keyword', foreground: 'ff79c6' },
    { token: 'regexp', foreground: 'f1fa8c' },
    { token: 'type.identifier', foreground: '50fa7b' },
    { token: 'identifier', foreground: '50fa7b' },
    { token: 'delimiter', foreground: 'f8f8f2' },
  ],
  colors: {
    'editor.background': '#282a36',
    'editor.foreground': '#f8f8f2',
    'editorCursor.foreground': '#f8f8f2',
    'editor.selectionBackground': '#44475a',
    'editorLineNumber.foreground': '#6272a4',
    'editor.lineHighlightBackground': '#44475a55',
    'editorWidget.background': '#21222c',
    'editorSuggestWidget.selectedBackground': '#44475a',
    'editorSuggestWidget.highlightForeground': '#8be9fd',
    'editorSuggestWidget.focusHighlightForeground': '#8be9fd',
    'list.hoverBackground': '#343746',
  },
}

export interface MonochromePalette {
  bg: string
  alt: string
  fg: string
  muted: string
  soft: string
  string: string
  line: string
  hover: string
  select: string
  focus: string
  error: string
  errorSoft: string
  shadow: string
}

/** Editor colour keys by the palette field that colours them. */
const paletteColourKeys: Record<Exclude<keyof MonochromePalette, 'string' | 'errorSoft' | 'shadow'>, string[]> = {
  bg: ['editor.background', 'input.background'],
  fg: [
    'editor.foreground',
    'editorCursor.foreground',
    'editorLineNumber.activeForeground',
    'editorWidget.foreground',
    'input.foreground',
    'editorSuggestWidget.selectedForeground',
    'editorSuggestWidget.selectedIconForeground',
    'editorSuggestWidget.highlightForeground',
    'editorSuggestWidget.focusHighlightForeground',
    'list.hoverForeground',
    'textLink.foreground',
    'editorHoverWidget.highlightForeground',
    'inputOption.activeForeground',
    'menu.foreground',
    'menu.selectionForeground',
  ],
  alt: ['editor.lineHighlightBackground', 'editorWidget.background', 'menu.background'],
  select: ['editor.selectionBackground', 'editor.findMatchBackground', 'inputOption.activeBackground'],
  hover: [
    'editor.inactiveSelectionBackground',
    'editor.findMatchHighlightBackground',
    'editorBracketMatch.background',
    'editorSuggestWidget.selectedBackground',
    'list.hoverBackground',
    'menu.selectionBackground',
  ],
  soft: ['editorLineNumber.foreground', ...[1, 2, 3, 4, 5, 6].map((n) => `editorBracketHighlight.foreground${n}`)],
  line: ['editorWhitespace.foreground', 'editorWidget.border', 'menu.separatorBackground', 'menu.border'],
  muted: ['editorSuggestWidget.foreground', 'editorWarning.foreground'],
  focus: ['focusBorder'],
  error: ['editorError.foreground'],
}

const fixedColours: Record<string, string> = {
  'editor.lineHighlightBorder': '#00000000',
  'editorBracketMatch.border': '#6b6b6b',
  'input.border': '#6b6b6b',
  'inputOption.activeBorder': '#6b6b6b',
  'scrollbarSlider.background': '#6b6b6b66',
  'scrollbarSlider.hoverBackground': '#6b6b6b99',
  'scrollbarSlider.activeBackground': '#6b6b6bcc',
}

/** The chrome properties that application themes set and other themes leave to the style sheet. */
export const chromeProperties = [
  '--bar',
  '--panel',
  '--line',
  '--line-strong',
  '--dim',
  '--hover',
  '--focus',
  '--error-soft',
  '--shadow',
]

export function monochromeTheme(base: 'vs' | 'vs-dark', palette: MonochromePalette): ThemeDefinition {
  const rule = (token: string, colour: string, fontStyle = '') => ({ token, foreground: colour.slice(1), fontStyle })
  const colors: Record<string, string> = {}
  for (const [field, keys] of Object.entries(paletteColourKeys)) {
    for (const key of keys) colors[key] = palette[field as keyof MonochromePalette]
  }
  Object.assign(colors, fixedColours)
  return {
    base,
    inherit: true,
    rules: [
      rule('', palette.fg),
      rule('identifier', palette.fg),
      rule('type.identifier', palette.fg),
      rule('number', palette.fg),
      rule('keyword', palette.fg, 'bold'),
      rule('string', palette.string),
      rule('regexp', palette.string),
      rule('comment', palette.soft, 'italic'),
      rule('delimiter', palette.soft),
    ],
    colors,
    ui: {
      '--bar': palette.alt,
      '--panel': palette.alt,
      '--line': palette.line,
      '--line-strong': '#6b6b6b',
      '--dim': palette.muted,
      '--hover': palette.hover,
      '--focus': palette.focus,
      '--error-soft': palette.errorSoft,
      '--shadow': palette.shadow,
    },
    vars: {
      '--c-string': palette.fg,
      '--c-number': palette.fg,
      '--c-keyword': palette.fg,
      '--c-name': palette.fg,
      '--c-warn': palette.fg,
      '--c-error': palette.error,
    },
  }
}

const vantroDark = monochromeTheme('vs-dark', {
  bg: '#0a0a0a',
  alt: '#171717',
  fg: '#ffffff',
  muted: '#8c8c8c',
  soft: '#8c8c8c',
  string: '#b3b3b3',
  line: '#262626',
  hover: '#262626',
  select: '#3a3a3a',
  focus: '#ef4b4f',
  error: '#f26b6b',
  errorSoft: '#4a0608',
  shadow: '0 12px 32px rgba(0,0,0,0.6)',
})

const vantroLight = monochromeTheme('vs', {
  bg: '#ffffff',
  alt: '#f5f5f5',
  fg: '#0a0a0a',
  muted: '#525252',
  soft: '#6b6b6b',
  string: '#525252',
  line: '#d4d4d4',
  hover: '#e8e8e8',
  select: '#d4d4d4',
  focus: '#d7141a',
  error: '#b30f14',
  errorSoft: '#fdecec',
  shadow: '0 12px 32px rgba(10,10,10,0.18)',
})

export const builtinThemes: Record<string, ThemeDefinition> = {
  'vantro-dark': vantroDark,
  'vantro-light': vantroLight,
  'pimzel-dark': pimzelDarkTheme,
  'vs-dark': {
    base: 'vs-dark',
    inherit: true,
    rules: [],
    colors: { 'editor.background': '#1e1e1e', 'editor.foreground': '#d4d4d4' },
  },
  vs: {
    base: 'vs',
    inherit: true,
    rules: [],
    colors: { 'editor.background': '#ffffff', 'editor.foreground': '#1f1f1f' },
  },
}

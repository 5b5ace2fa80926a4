import type { ThemeDefinition } from './themes'

/** The editor theme name of a theme id: "t-" and the id in lower-case kebab form. */
export function editorThemeName(id: string): string {
  return `t-${id.replace(/[^A-Za-z0-9]/g, '-').toLowerCase()}`
}

export function isLight(definition: ThemeDefinition): boolean {
  return definition.base === 'vs'
}

const hash = (colour: string) => (colour.startsWith('#') ? colour : `#${colour}`)

/** Value colours for themes whose rules leave a token out, by base. */
const fallbackPalettes = {
  light: { string: '#a31515', number: '#098658', keyword: '#0000ff', name: '#001080', comment: '#008000' },
  dark: { string: '#ce9178', number: '#b5cea8', keyword: '#569cd6', name: '#9cdcfe', comment: '#6a9955' },
}

/**
 * The CSS custom properties that carry a theme's colours to the rest of the page:
 * background, foreground, the value colours and the active line.
 */
export function themeProperties(definition: ThemeDefinition): Record<string, string> {
  const light = isLight(definition)
  const fallback = light ? fallbackPalettes.light : fallbackPalettes.dark
  const tokenColour = (...tokens: string[]): string | undefined => {
    for (const token of tokens) {
      const rule = definition.rules.find((r) => r.token === token && r.foreground)
      if (rule?.foreground) return hash(rule.foreground)
    }
    return undefined
  }
  const colour = (key: string) => {
    const value = definition.colors[key]
    return value ? hash(value) : undefined
  }
  return {
    '--bg': colour('editor.background') ?? (light ? '#ffffff' : '#1e1e1e'),
    '--fg': colour('editor.foreground') ?? (light ? '#1f1f1f' : '#d4d4d4'),
    '--c-string': tokenColour('string') ?? fallback.string,
    '--c-number': tokenColour('constant.numeric', 'number', 'constant') ?? fallback.number,
    '--c-keyword': tokenColour('keyword') ?? fallback.keyword,
    '--c-name': tokenColour('identifier', 'entity.name.function', 'variable', 'type.identifier') ?? fallback.name,
    '--c-comment': tokenColour('comment') ?? fallback.comment,
    '--c-error': light ? '#c62828' : '#ff6b6b',
    '--c-warn': light ? '#9a5b00' : '#ffb86c',
    '--active-line': colour('editor.lineHighlightBackground') ?? 'var(--bar)',
    ...definition.vars,
  }
}

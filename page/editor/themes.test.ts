import { describe, expect, it } from 'vitest'
import { applyThemeTo, type ThemeTarget } from './applyTheme'
import { builtinThemes, type ThemeDefinition } from './themes'
import { editorThemeName, themeProperties } from './themeProperties'
import { themeLoaders } from './themeLoaders'
import { fontStack } from '../shell/fontStack'
import { appThemeChoices, editorThemeChoices } from './themeChoices'

const valueProperties = [
  '--bg',
  '--fg',
  '--c-string',
  '--c-number',
  '--c-keyword',
  '--c-name',
  '--c-comment',
  '--c-error',
  '--c-warn',
  '--active-line',
]

const expected: Record<string, string[]> = {
  'pimzel-dark': [
    '#282a36',
    '#f8f8f2',
    '#f1fa8c',
    '#bd93f9',
    '#ff79c6',
    '#50fa7b',
    '#6272a4',
    '#ff6b6b',
    '#ffb86c',
    '#44475a55',
  ],
  'vantro-dark': [
    '#0a0a0a',
    '#ffffff',
    '#ffffff',
    '#ffffff',
    '#ffffff',
    '#ffffff',
    '#8c8c8c',
    '#f26b6b',
    '#ffffff',
    '#171717',
  ],
  'vantro-light': [
    '#ffffff',
    '#0a0a0a',
    '#0a0a0a',
    '#0a0a0a',
    '#0a0a0a',
    '#0a0a0a',
    '#6b6b6b',
    '#b30f14',
    '#0a0a0a',
    '#f5f5f5',
  ],
  'vs-dark': [
    '#1e1e1e',
    '#d4d4d4',
    '#ce9178',
    '#b5cea8',
    '#569cd6',
    '#9cdcfe',
    '#6a9955',
    '#ff6b6b',
    '#ffb86c',
    'var(--bar)',
  ],
  vs: ['#ffffff', '#1f1f1f', '#a31515', '#098658', '#0000ff', '#001080', '#008000', '#c62828', '#9a5b00', 'var(--bar)'],
}

/** A root element's inline style, enough for what themes write. */
class FakeStyle {
  values = new Map<string, string>()
  colorScheme = ''
  setProperty(name: string, value: string) {
    this.values.set(name, value)
  }
  removeProperty(name: string) {
    this.values.delete(name)
  }
}

function fakeTarget() {
  const style = new FakeStyle()
  const applied: string[] = []
  const defined = new Map<string, ThemeDefinition>()
  const target: ThemeTarget = {
    defineTheme: (name, definition) => defined.set(name, definition),
    setTheme: (name) => applied.push(name),
    root: { style } as unknown as HTMLElement,
  }
  return { target, style, applied, defined }
}

describe('built-in themes', () => {
  it.each(Object.entries(expected))('%s gives its value colours', (id, values) => {
    const properties = themeProperties(builtinThemes[id])
    expect(valueProperties.map((p) => properties[p])).toEqual(values)
  })

  it('apply at once, with chrome only for the application themes and the colour scheme by base', () => {
    const { target, style, applied } = fakeTarget()
    for (const [id, chrome, scheme] of [
      ['vantro-light', '#f5f5f5', 'light'],
      ['pimzel-dark', undefined, 'dark'],
      ['vs', undefined, 'light'],
    ] as const) {
      void applyThemeTo(target, id, false, () => true)
      expect(applied.at(-1)).toBe(editorThemeName(id))
      expect(style.values.get('--bar')).toBe(chrome)
      expect(style.colorScheme).toBe(scheme)
    }
  })
})

describe('applyThemeTo', () => {
  it('follows the system preference under the application theme names', async () => {
    const { target, applied, style } = fakeTarget()
    await applyThemeTo(target, 'system', true, () => true)
    await applyThemeTo(target, 'system', false, () => true)
    expect(applied).toEqual(['t-vantro-dark', 't-vantro-light'])
    expect(style.values.get('--focus')).toBe('#d7141a')
  })

  it('lets a newer choice win over a theme still loading', async () => {
    const { target, applied } = fakeTarget()
    let current = 'Dracula'
    const slow = applyThemeTo(target, 'Dracula', true, () => current === 'Dracula')
    current = 'vs'
    await applyThemeTo(target, 'vs', true, () => current === 'vs')
    await slow
    expect(applied).toEqual(['t-vs'])
  })

  it('gives an unknown id the default definition under its own name', async () => {
    const { target, applied, defined } = fakeTarget()
    await applyThemeTo(target, 'No Such!', true, () => true)
    expect(applied).toEqual(['t-no-such-'])
    expect(defined.get('t-no-such-')).toBe(builtinThemes['pimzel-dark'])
  })

  it('loads a package theme and falls back to its base colour for a missing string rule', async () => {
    const { target, applied, style } = fakeTarget()
    await applyThemeTo(target, 'Cobalt2', true, () => true)
    expect(applied).toEqual(['t-cobalt2'])
    expect(style.values.get('--c-string')).toBe('#ce9178')
    expect(style.values.get('--bg')).toBe('#193549')
    await applyThemeTo(target, 'GitHub Light', true, () => true)
    expect(applied.at(-1)).toBe('t-github-light')
    expect(style.colorScheme).toBe('light')
  })

  it('every loader yields a definition with the base its name implies', async () => {
    for (const [name, load] of Object.entries(themeLoaders)) {
      const definition = await load()
      expect(definition.base, name).toBe(name === 'GitHub Light' || name === 'Solarized-light' ? 'vs' : 'vs-dark')
    }
  })
})

describe('fontStack', () => {
  it.each([
    ['JetBrains Mono', `"JetBrains Mono", 'DejaVu Sans Mono', monospace`],
    ['Evil"; } body { x', `"Evil  body  x", 'DejaVu Sans Mono', monospace`],
    ['Back\\slash', `"Back\\\\slash", 'DejaVu Sans Mono', monospace`],
  ])('%s', (name, stack) => {
    expect(fontStack(name)).toBe(stack)
  })
})

describe('theme choices', () => {
  it('list the application themes, then the editor themes with readable labels', () => {
    expect(appThemeChoices.map((choice) => [choice.id, choice.label()])).toEqual([
      ['vantro-dark', 'Dark'],
      ['vantro-light', 'Light'],
      ['system', 'Follow the system'],
    ])
    const labels = editorThemeChoices.map((choice) => choice.label())
    expect(labels).toHaveLength(16)
    expect(labels.slice(0, 2)).toEqual(['Tessik Dark', 'Blackboard'])
    expect(labels).toContain('Solarized dark')
    expect(labels).toContain('Tomorrow Night Bright')
    expect(labels.slice(-2)).toEqual(['VS Dark', 'VS Light'])
    expect(editorThemeChoices.find((choice) => choice.label() === 'Tomorrow Night Bright')?.id).toBe(
      'Tomorrow-Night-Bright',
    )
  })
})

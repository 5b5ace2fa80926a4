import { describe, expect, it } from 'vitest'
import { settingsDefaults } from '../../shell/settings.svelte'
import {
  fieldShape,
  fontChoices,
  fontSizeRange,
  normaliseNumber,
  preferencePages,
  type FieldDescription,
} from './preferencePages'

describe('fieldShape', () => {
  it.each<[FieldDescription, string]>([
    [{ label: 'fVim', bool: 'vim', text: 'fVimText' }, 'check'],
    [{ label: 'fWidth', num: 'printWidth', min: 40, max: 200 }, 'number'],
    [{ label: 'fArrows', pick: 'arrowParens', options: [] }, 'choice'],
    // The order decides when a description has more than one shape's properties.
    [{ label: 'fVim', bool: 'vim', num: 'tabWidth', pick: 'theme', kind: 'font' }, 'check'],
    [{ label: 'fWidth', num: 'tabWidth', pick: 'theme', kind: 'font' }, 'number'],
    [{ label: 'fArrows', pick: 'theme', kind: 'font' }, 'choice'],
    [{ label: 'language', kind: 'language' }, 'language'],
    [{ label: 'fScrolling', kind: 'scrolling' }, 'scrolling'],
    [{ label: 'fTheme', kind: 'theme' }, 'theme'],
    [{ label: 'fFont', kind: 'font' }, 'font'],
    [{ label: 'fSize', kind: 'size' }, 'size'],
    [{ label: 'fSize', kind: 'colour' }, 'size'],
    [{ label: 'fSize' }, 'size'],
  ])('%j is a %s field', (field, shape) => {
    expect(fieldShape(field)).toBe(shape)
  })
})

describe('normaliseNumber', () => {
  const width = (text: string) => normaliseNumber(text, 40, 200)
  const indent = (text: string) => normaliseNumber(text, 1, 8)
  const size = (text: string) => normaliseNumber(text, fontSizeRange.min, fontSizeRange.max, 14)

  it.each([
    ['0', 40],
    ['', 40],
    ['abc', 40],
    ['250', 200],
    ['200', 200],
    ['201', 200],
    ['40', 40],
    ['39', 40],
    ['79.5', 80],
    ['-5', 40],
    ['0.4', 40],
    ['1e3', 200],
  ])('a width of "%s" stores %d', (text, stored) => expect(width(text)).toBe(stored))

  it.each([
    ['0', 1],
    ['2.5', 3],
    ['-2.5', 1],
    ['12', 8],
    ['8', 8],
    ['1', 1],
  ])('an indentation of "%s" stores %d', (text, stored) => expect(indent(text)).toBe(stored))

  it.each([
    ['0', 14],
    ['', 14],
    ['x', 14],
    ['3', 8],
    ['100', 40],
    ['12.5', 13],
    ['7.5', 8],
    ['40.4', 40],
  ])('a font size of "%s" stores %d', (text, stored) => expect(size(text)).toBe(stored))
})

describe('fontChoices', () => {
  it.each<[string, string[], string[]]>([
    ['Fira Code', ['Noto Mono', 'Fira Code'], ['Fira Code', 'JetBrains Mono', 'Noto Mono']],
    ['JetBrains Mono', [], ['JetBrains Mono']],
    ['Hack', ['Noto Mono', 'JetBrains Mono', 'Noto Mono'], ['Hack', 'JetBrains Mono', 'Noto Mono']],
  ])('current %s with the reply %j offers %j', (current, installed, choices) => {
    expect(fontChoices(current, 'JetBrains Mono', installed)).toEqual(choices)
  })
})

describe('preferencePages', () => {
  const fields = preferencePages.flatMap((page) => page.fields)
  const settingOf = (field: FieldDescription) =>
    field.bool ?? field.num ?? field.pick ?? ({ size: 'fontSize' } as Record<string, string>)[field.kind!] ?? field.kind

  it('edits 35 settings once each and leaves the seven set elsewhere', () => {
    const edited = fields.map(settingOf)
    expect(new Set(edited).size).toBe(35)
    expect(edited).toHaveLength(35)
    expect(Object.keys(settingsDefaults).filter((name) => !edited.includes(name))).toEqual([
      'showOutput',
      'vertical',
      'showConsole',
      'split',
      'showWebView',
      'webSplit',
      'installScripts',
    ])
  })
})

import { describe, expect, it } from 'vitest'
import { applySettings, editorFontDefaults, runOptions, settingsDefaults, type Settings } from './settings.svelte'

const fresh = (): Settings => ({ ...settingsDefaults })

describe('settings record', () => {
  it('has the 42 fields in order, the font fields taken from the editor font defaults', () => {
    const names = Object.keys(settingsDefaults)
    expect(names).toHaveLength(42)
    expect(names.slice(0, 3)).toEqual(['language', 'autoRun', 'lineWrap'])
    expect(names.slice(11, 15)).toEqual(Object.keys(editorFontDefaults))
    expect(names.at(-1)).toBe('magicComments')
    expect(settingsDefaults).toMatchObject(editorFontDefaults)
  })

  it('starts every field at its default, in order', () => {
    expect(Object.entries(settingsDefaults)).toEqual([
      ['language', 'auto'],
      ['autoRun', true],
      ['lineWrap', true],
      ['closeBrackets', true],
      ['scrolling', 'automatic'],
      ['confirmClose', false],
      ['typescript', true],
      ['jsx', true],
      ['theme', 'pimzel-dark'],
      ['ligatures', true],
      ['invisibles', false],
      ['font', 'JetBrains Mono'],
      ['fontSize', 14],
      ['lineNumbers', true],
      ['activeLine', true],
      ['showTabBar', true],
      ['outputHighlighting', true],
      ['showActivityBar', true],
      ['showOutput', true],
      ['vertical', false],
      ['showConsole', false],
      ['split', 51],
      ['showWebView', true],
      ['webSplit', 50],
      ['autocomplete', true],
      ['hoverInfo', true],
      ['signatures', true],
      ['linting', false],
      ['vim', false],
      ['printWidth', 80],
      ['tabWidth', 2],
      ['semicolons', true],
      ['singleQuotes', false],
      ['bracketSpacing', true],
      ['trailingComma', 'all'],
      ['arrowParens', 'always'],
      ['installScripts', false],
      ['expressionResults', true],
      ['matchLines', true],
      ['showUndefined', false],
      ['loopProtection', true],
      ['magicComments', true],
    ])
  })

  it.each([
    [
      'a string for a number, a boolean and an unknown key',
      { fontSize: '20', vim: true, colour: 'red' },
      { vim: true },
    ],
    ['null', null, {}],
    ['an array', [], {}],
    ['a string', 'vim', {}],
    ['a number', 3, {}],
    ['an out-of-range split', { split: 5 }, { split: 5 }],
    ['an unknown theme and a huge font', { theme: 'nope', fontSize: 100 }, { theme: 'nope', fontSize: 100 }],
    ['null values', { language: null, autoRun: null }, {}],
    ['a language that is not ours', { language: 'xx' }, { language: 'xx' }],
  ])('applySettings with %s', (_, record, changed) => {
    const target = fresh()
    applySettings(record, target)
    expect(target).toEqual({ ...settingsDefaults, ...changed })
  })

  it('leaves fields the record does not name as they were', () => {
    const target = fresh()
    target.vim = true
    applySettings({ fontSize: 18 }, target)
    expect(target).toMatchObject({ vim: true, fontSize: 18 })
  })

  it('gives the six run options in order as a new object', () => {
    const source = { ...fresh(), showUndefined: true, jsx: false }
    const options = runOptions(source)
    expect(Object.entries(options)).toEqual([
      ['expressionResults', true],
      ['showUndefined', true],
      ['loopProtection', true],
      ['magicComments', true],
      ['typescript', true],
      ['jsx', false],
    ])
    expect(runOptions(source)).not.toBe(options)
  })
})

import { describe, expect, it } from 'vitest'
import { fillPlaceholders, pickStartupLanguage, pickSystemLanguage } from './language'

describe('system language', () => {
  it.each([
    [['pt-PT'], 'pt'],
    [['zh-TW'], 'zh'],
    [['fr-FR', 'es-MX'], 'es'],
    [['de-DE', 'ja-JP'], 'ja'],
    [['EN-gb'], 'en'],
    [['de-DE'], 'en'],
    [[], 'en'],
    [['p'], 'en'],
  ])('%j gives %s', (preferred, id) => {
    expect(pickSystemLanguage(preferred)).toBe(id)
  })
})

describe('start-up language', () => {
  it.each([
    ['ja', 'es', 'ja'],
    ['zh', 'en', 'zh'],
    [null, 'es', 'es'],
    ['auto', 'pt', 'pt'],
    ['ja-JP', 'en', 'en'],
    ['toString', 'en', 'en'],
  ])('stored %j with system %s gives %s', (stored, system, id) => {
    expect(pickStartupLanguage(stored, system as 'en')).toBe(id)
  })
})

describe('placeholders', () => {
  it.each([
    ['… {n} more', { n: 3 }, '… 3 more'],
    ['Ln {line}, Col {col}', { line: 4 }, 'Ln 4, Col {col}'],
    ['{a}{b}', { a: '{b}', b: 'x' }, '{b}x'],
    ['{n} errors', { n: 0.5 }, '0.5 errors'],
    ['{n} errors', { n: -12 }, '-12 errors'],
    ['Install {name}', {}, 'Install {name}'],
    ['Install {name}', Object.create({ name: 'inherited' }), 'Install {name}'],
    ['{toString} {constructor}', {}, '{toString} {constructor}'],
    ['Install {name}', null, 'Install {name}'],
    ['Install {name}', 'react', 'Install {name}'],
    ['{ dish: 1 } {x_1}', { dish: 2, x_1: 'y' }, '{ dish: 1 } y'],
    ['{$&} {name}', { name: '$&$1' }, '{$&} $&$1'],
  ])('%j with %j', (text, args, expected) => {
    expect(fillPlaceholders(text, args)).toBe(expected)
  })

  it('fills nothing without arguments', () => {
    expect(fillPlaceholders('Version {version}')).toBe('Version {version}')
  })
})

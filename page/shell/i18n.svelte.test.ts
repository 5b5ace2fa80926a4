import { afterEach, describe, expect, it, vi } from 'vitest'
import { en } from './messages/en'
import englishCatalogue from './test/english-catalogue.json'
import {
  currentLanguage,
  entryText,
  languageTag,
  messageTables,
  saveLanguage,
  translate,
  translateMessage,
  withCount,
} from './i18n.svelte'
import { settings } from './settings.svelte'

afterEach(() => {
  settings.language = 'auto'
  vi.unstubAllGlobals()
  vi.resetModules()
})

describe('catalogue', () => {
  it('holds the English list exactly as written out for the interface', () => {
    // Key by key and in order, so a changed, moved or missing text shows which.
    expect(Object.entries(en)).toEqual(Object.entries(englishCatalogue))
  })

  it.each([
    ['open', 'Open…'],
    ['dontSave', 'Don’t save'],
    ['saveChangesText', '“{title}” has changes that are not saved to the file yet.'],
    ['changedOnDiskText', '{path}\n\nAnother program changed this file. Overwrite it with the contents of the tab?'],
    [
      'engineUnreachable',
      'Cannot reach the Tessik engine. Check that "npm run dev" or "npm run app" is still running and reload.',
    ],
    ['eNotFound', 'File or directory not found.'],
  ] as const)('English %s', (key, text) => {
    expect(en[key]).toBe(text)
  })

  it('has the same keys in the same order in every language', () => {
    const keys = Object.keys(en)
    expect(keys).toHaveLength(343)
    for (const table of Object.values(messageTables)) expect(Object.keys(table)).toEqual(keys)
  })
})

describe('translation', () => {
  it.each([
    ['auto', ['de-DE', 'ja-JP'], 'ja', 'エラー 2 件'],
    ['auto', ['de-DE'], 'en', '2 errors'],
    ['es', ['ja-JP'], 'es', '2 errores'],
    ['zh', [], 'zh-CN', '2 个错误'],
    ['pt', [], 'pt-BR', '2 erros'],
    ['xx', ['es'], 'es', '2 errores'],
  ])('language %s with system %j', async (language, preferred, tag, text) => {
    vi.stubGlobal('navigator', { languages: preferred })
    vi.resetModules()
    const i18n = await import('./i18n.svelte')
    const { settings: fresh } = await import('./settings.svelte')
    fresh.language = language
    expect(i18n.languageTag()).toBe(tag)
    expect(i18n.translate('manyErrors', { n: 2 })).toBe(text)
  })

  it('accepts only catalogue keys', () => {
    // @ts-expect-error: an unknown key must not type-check
    const unknownKey = () => translate('noSuchKey')
    expect(unknownKey).toBeTypeOf('function')
  })

  it('follows a change of the language setting at the next call', () => {
    settings.language = 'en'
    expect(translate('ok')).toBe('OK')
    settings.language = 'es'
    expect(translate('ok')).toBe('Aceptar')
    expect(currentLanguage()).toBe('es')
    expect(languageTag()).toBe('es')
  })

  it.each([
    ['a catalogue key', { id: 'eNotFound' }, 'File or directory not found.'],
    ['a key with arguments', { id: 'eNoPackage', args: { spec: 'lodash@9' } }, 'Package not found: lodash@9'],
    ['a key without arguments', { id: 'eNoPackage' }, 'Package not found: {spec}'],
    ['arguments that are not an object', { id: 'eNoPackage', args: 'x' }, 'Package not found: {spec}'],
    ['an unknown id', { id: 'nope' }, 'fallback'],
    ['toString', { id: 'toString' }, 'fallback'],
    ['constructor', { id: 'constructor' }, 'fallback'],
    ['a numeric id', { id: 1 }, 'fallback'],
    ['no record', undefined, 'fallback'],
    ['null', null, 'fallback'],
  ])('translateMessage with %s', (_, msg, text) => {
    settings.language = 'en'
    expect(translateMessage(msg, 'fallback')).toBe(text)
  })

  it('gives an entry its message text, else its plain text', () => {
    settings.language = 'en'
    expect(entryText({ msg: { id: 'engineLost' }, text: 'x' })).toBe(
      'The engine stopped and interrupted this code. Run it again.',
    )
    expect(entryText({ msg: { id: 'other' }, text: 'plain' })).toBe('plain')
    expect(entryText({ text: 'plain' })).toBe('plain')
    expect(entryText({})).toBeUndefined()
  })
})

function fakeStorage(initial: Record<string, string> = {}) {
  const values = new Map(Object.entries(initial))
  return {
    values,
    getItem: (key: string) => values.get(key) ?? null,
    setItem: (key: string, value: string) => void values.set(key, value),
    removeItem: (key: string) => void values.delete(key),
  }
}

describe('counts', () => {
  it('names a view bare when it is empty', () => {
    expect([withCount('Errors', 0), withCount('Errors', 3)]).toEqual(['Errors', 'Errors (3)'])
  })
})

describe('kept language', () => {
  it.each([
    ['a stored language', { 'tessik.language': 'ja' }, 'ja'],
    ['a stored value that is not a language', { 'tessik.language': 'klingon' }, 'es'],
    ['nothing stored', {}, 'es'],
  ])('starts in the language from %s', async (_, stored, id) => {
    vi.stubGlobal('navigator', { languages: ['es-MX'] })
    vi.stubGlobal('localStorage', fakeStorage(stored))
    const { startupLanguage } = await import('./i18n.svelte')
    expect(startupLanguage).toBe(id)
  })

  it('starts in the system language when storage cannot be read', async () => {
    vi.stubGlobal('navigator', { languages: ['ja'] })
    vi.stubGlobal('localStorage', {
      getItem: () => {
        throw new Error('denied')
      },
    })
    const { startupLanguage } = await import('./i18n.svelte')
    expect(startupLanguage).toBe('ja')
  })

  it('stores a chosen language and forgets "auto"', () => {
    const storage = fakeStorage()
    vi.stubGlobal('localStorage', storage)
    settings.language = 'es'
    saveLanguage()
    expect(storage.values.get('tessik.language')).toBe('es')
    settings.language = 'auto'
    saveLanguage()
    expect(storage.values.has('tessik.language')).toBe(false)
  })

  it('ignores a storage that refuses writes', () => {
    vi.stubGlobal('localStorage', {
      setItem: () => {
        throw new Error('quota')
      },
    })
    settings.language = 'pt'
    expect(() => saveLanguage()).not.toThrow()
  })
})

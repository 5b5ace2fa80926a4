import { afterEach, describe, expect, it } from 'vitest'
import { fileURLToPath } from 'node:url'
import { installedMessageTexts, literalText, messageTextsOf, translatedSlots } from './build/editorMessageTexts'
import { portugueseSlotCount } from './build/generatedModules'
import { editorTextsPt } from './messages/editorTextsPt'
import { editorMessageLoaders } from './messageLoaders'

const editorRoot = fileURLToPath(new URL('../node_modules/monaco-editor', import.meta.url))
type NlsGlobals = { _VSCODE_NLS_MESSAGES?: (string | null)[]; _VSCODE_NLS_LANGUAGE?: string }
const nls = globalThis as NlsGlobals

afterEach(() => {
  delete nls._VSCODE_NLS_MESSAGES
  delete nls._VSCODE_NLS_LANGUAGE
})

describe('editor message slots', () => {
  it('reads message texts from every quoting style, escapes included', () => {
    const texts = messageTextsOf([
      `localize(3, 'it\\'s'); localize2(  4, "a \\"b\\" \\u00e9"); x.localize(5, \`tick\`, y)`,
      `localize(6, someVariable); notlocalize(7, 'no')`,
    ])
    expect([...texts]).toEqual([
      [3, "it's"],
      [4, 'a "b" é'],
      [5, 'tick'],
    ])
    expect(literalText(`'line\\nbreak\\x41'`)).toBe('line\nbreakA')
  })

  it('maps the listed English texts of the installed editor to 196 slots below the table end', () => {
    const english = installedMessageTexts(editorRoot)
    const everyText = Object.fromEntries(Object.keys(editorTextsPt).map((text) => [text, text]))
    const slots = translatedSlots(english, everyText, portugueseSlotCount)
    expect(slots).toHaveLength(1840)
    expect(slots.filter((slot) => slot !== null)).toHaveLength(196)
    expect(Object.keys(editorTextsPt)).toHaveLength(148)
    // Every listed text occurs: a typo would silently leave it English.
    expect(new Set(slots.filter((slot) => slot !== null)).size).toBe(148)
  })

  it('translates every listed text and keeps its placeholders', () => {
    for (const [english, portuguese] of Object.entries(editorTextsPt)) {
      expect(portuguese.trim(), english).not.toBe('')
      expect(portuguese, english).not.toBe(english)
      expect(portuguese.match(/\{\d\}/g)?.sort() ?? [], english).toEqual(english.match(/\{\d\}/g)?.sort() ?? [])
    }
  })
})

// Rows whose Portuguese wording the product team fixed.
const fixedRows = [
  ['input', 'entrada'],
  ['Match Case', 'Diferenciar maiúsculas de minúsculas'],
  ['Undo', 'Desfazer'],
  ['Cut', 'Recortar'],
  ['Find', 'Localizar'],
  ['Replace All', 'Substituir tudo'],
  ['{0} of {1}', '{0} de {1}'],
  ["{0} found for '{1}', at {2}", "{0} encontrado para '{1}', em {2}"],
  ['Loading...', 'Carregando...'],
  ['Quick Fix...', 'Correção rápida...'],
  ['Go to Definition', 'Ir para a definição'],
  ["Successfully renamed '{0}' to '{1}'. Summary: {2}", "'{0}' renomeado para '{1}'. Resumo: {2}"],
  ['Rename input. Type new name and press Enter to commit.', 'Novo nome. Digite e pressione Enter para confirmar.'],
  ['ctrl + click', 'ctrl + clique'],
  ['Command Palette', 'Paleta de comandos'],
  ['other commands', 'outros comandos'],
] as const

describe('editorMessageLoaders', () => {
  it('installs a Portuguese text in every slot of a listed English text, and nowhere else', async () => {
    await editorMessageLoaders.pt()
    const table = nls._VSCODE_NLS_MESSAGES!
    const english = installedMessageTexts(editorRoot)
    const filled = table.flatMap((text, index) => (text === null ? [] : [index]))
    expect(filled).toHaveLength(196)
    for (const index of filled) expect(table[index]).toBe(editorTextsPt[english.get(index)!])
    for (const [text, portuguese] of fixedRows) {
      const slots = [...english].filter(([index, message]) => message === text && index < 1840)
      expect(slots.length, text).toBeGreaterThan(0)
      for (const [index] of slots) expect(table[index], text).toBe(portuguese)
    }
  })

  it('installs the Portuguese table and leaves the language tag unset', async () => {
    await editorMessageLoaders.pt()
    const table = nls._VSCODE_NLS_MESSAGES!
    expect(table).toHaveLength(1840)
    const english = installedMessageTexts(editorRoot)
    const cutSlots = [...english].filter(([index, text]) => text === 'Cut' && index < 1840).map(([index]) => index)
    expect(cutSlots.length).toBeGreaterThan(0)
    for (const index of cutSlots) expect(table[index]).toBe('Recortar')
    expect(nls._VSCODE_NLS_LANGUAGE).toBeUndefined()
  })

  it.each([
    ['es', 'es'],
    ['ja', 'ja'],
    ['zh', 'zh-cn'],
  ])('uses the package bundle for %s', async (language, tag) => {
    await editorMessageLoaders[language]()
    expect(nls._VSCODE_NLS_MESSAGES).toHaveLength(2153)
    expect(nls._VSCODE_NLS_LANGUAGE).toBe(tag)
  })

  it('has no loader for English', () => {
    expect(Object.keys(editorMessageLoaders).sort()).toEqual(['es', 'ja', 'pt', 'zh'])
  })
})

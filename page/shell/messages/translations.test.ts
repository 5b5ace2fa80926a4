import { describe, expect, it } from 'vitest'
import { messageTables } from '../i18n.svelte'
import { withDetailIn, type LanguageId } from '../language'
import { en, type MessageKey } from './en'

const keys = Object.keys(en) as MessageKey[]
const tables = Object.entries(messageTables)
const translated = tables.filter(([language]) => language !== 'en')

const placeholdersOf = (text: string) => [...new Set(text.match(/\{\w+\}/g))].sort()
const shortcutsOf = (text: string) => text.match(/Ctrl\+(?:Shift\+)?(?:Enter|[A-Z.])/g) ?? []

// Rows whose wording the product team fixed in every language.
const fixedRows: [MessageKey, Record<string, string>][] = [
  ['ok', { pt: 'OK', en: 'OK', es: 'Aceptar', ja: 'OK', zh: '确定' }],
  ['oneError', { pt: '{n} erro', en: '{n} error', es: '{n} error', ja: 'エラー {n} 件', zh: '{n} 个错误' }],
  ['manyErrors', { pt: '{n} erros', en: '{n} errors', es: '{n} errores', ja: 'エラー {n} 件', zh: '{n} 个错误' }],
  ['moreItems', { pt: '… mais {n}', en: '… {n} more', es: '… {n} más', ja: '… 他 {n} 件', zh: '… 还有 {n} 项' }],
  [
    'position',
    {
      pt: 'Ln {line}, Col {col}',
      en: 'Ln {line}, Col {col}',
      es: 'Lín {line}, Col {col}',
      ja: '{line} 行、{col} 列',
      zh: '行 {line}，列 {col}',
    },
  ],
  ['atLine', { pt: 'linha {line}', en: 'line {line}', es: 'línea {line}', ja: '{line} 行目', zh: '第 {line} 行' }],
  ['outputFile', { pt: 'saida', en: 'output', es: 'salida', ja: 'output', zh: 'output' }],
  ['namePlaceholder', { pt: 'NOME', en: 'NAME', es: 'NOMBRE', ja: 'NAME', zh: 'NAME' }],
  [
    'about',
    { pt: 'Sobre o Tessik', en: 'About Tessik', es: 'Acerca de Tessik', ja: 'Tessik について', zh: '关于 Tessik' },
  ],
  [
    'aboutMore',
    { pt: 'Sobre o Tessik…', en: 'About Tessik…', es: 'Acerca de Tessik…', ja: 'Tessik について…', zh: '关于 Tessik…' },
  ],
  [
    'engineUnreachable',
    {
      pt: 'Sem conexão com o motor do Tessik. Confira se o "npm run dev" ou o "npm run app" continua rodando e recarregue.',
      en: 'Cannot reach the Tessik engine. Check that "npm run dev" or "npm run app" is still running and reload.',
      es: 'Sin conexión con el motor de Tessik. Comprueba que "npm run dev" o "npm run app" siga en marcha y recarga.',
      ja: 'Tessik のエンジンに接続できません。"npm run dev" または "npm run app" が動作していることを確認し、再読み込みしてください。',
      zh: '无法连接 Tessik 引擎。请确认 "npm run dev" 或 "npm run app" 仍在运行，然后重新加载。',
    },
  ],
  [
    'eDecorators',
    {
      pt: 'SyntaxError: decorators ainda não são aceitos pelo Tessik.',
      en: 'SyntaxError: Tessik does not accept decorators yet.',
      es: 'SyntaxError: Tessik todavía no acepta decoradores.',
      ja: 'SyntaxError: Tessik はまだデコレーターに対応していません。',
      zh: 'SyntaxError: Tessik 尚不支持装饰器。',
    },
  ],
  [
    'expired',
    {
      pt: '[expirado: execute de novo]',
      en: '[expired: run again]',
      es: '[caducado: ejecuta de nuevo]',
      ja: '[期限切れ: もう一度実行してください]',
      zh: '[已过期: 请重新运行]',
    },
  ],
  [
    'welcome',
    {
      pt: "// Tessik: escreva à esquerda, prove o resultado à direita.\n\nconst receita = { prato: 'bolo', minutos: 40 };\nreceita;\n\n['farinha', 'ovos', 'leite'].map((i) => i.toUpperCase());\n\nawait new Promise((ok) => setTimeout(ok, 200, 'saiu do forno'));\n\nconst dobro = receita.minutos * 2; //?\n",
      en: "// Tessik: write on the left, taste the result on the right.\n\nconst recipe = { dish: 'cake', minutes: 40 };\nrecipe;\n\n['flour', 'eggs', 'milk'].map((i) => i.toUpperCase());\n\nawait new Promise((ok) => setTimeout(ok, 200, 'out of the oven'));\n\nconst double = recipe.minutes * 2; //?\n",
      es: "// Tessik: escribe a la izquierda, prueba el resultado a la derecha.\n\nconst receta = { plato: 'pastel', minutos: 40 };\nreceta;\n\n['harina', 'huevos', 'leche'].map((i) => i.toUpperCase());\n\nawait new Promise((ok) => setTimeout(ok, 200, 'recién horneado'));\n\nconst doble = receta.minutos * 2; //?\n",
      ja: "// Tessik: 左に書いて、右で結果を味わう。\n\nconst recipe = { dish: 'ケーキ', minutes: 40 };\nrecipe;\n\n['小麦粉', '卵', '牛乳'].map((i) => i + 'を混ぜる');\n\nawait new Promise((ok) => setTimeout(ok, 200, '焼き上がり'));\n\nconst double = recipe.minutes * 2; //?\n",
      zh: "// Tessik: 在左边编写，在右边品尝结果。\n\nconst recipe = { dish: '蛋糕', minutes: 40 };\nrecipe;\n\n['面粉', '鸡蛋', '牛奶'].map((i) => '加入' + i);\n\nawait new Promise((ok) => setTimeout(ok, 200, '出炉了'));\n\nconst double = recipe.minutes * 2; //?\n",
    },
  ],
]

// Names and code fragments that every language writes as English does.
const keptWords = [
  'Tessik',
  'IntelliSense',
  'TypeScript',
  'JSX',
  'Vim',
  'Node.js',
  'npm',
  'react',
  'ES5',
  'Web',
  'Web View',
  '//?',
  ';',
]

// How each language quotes a name, where English uses curly quotes.
const quoteMarks: Record<string, [string, string]> = {
  pt: ['“', '”'],
  es: ['«', '»'],
  ja: ['「', '」'],
  zh: ['“', '”'],
}

// One word per language for each of the program's central terms. The fixed rows
// keep their given wording, and tab characters are not tabs.
const terms: [RegExp, Record<string, string>][] = [
  [/\btabs?\b/i, { pt: ' aba', es: 'pestaña', ja: 'タブ', zh: '标签' }],
  [/\brun(s|ning)?\b/i, { pt: 'execu', es: 'ejecu', ja: '実行', zh: '运行' }],
  [/\bpackages?\b/i, { pt: 'pacote', es: 'paquete', ja: 'パッケージ', zh: '软件包' }],
  [/\bsnippets?\b/i, { pt: 'trecho', es: 'fragmento', ja: 'スニペット', zh: '代码片段' }],
]
const termKeys = keys.filter((key) => key !== 'fInvisiblesText' && !fixedRows.some(([fixed]) => fixed === key))

describe.each(tables)('%s table', (language, table) => {
  it('has a text for every key', () => {
    for (const key of keys) expect(table[key].trim(), key).not.toBe('')
  })

  it('uses the English placeholders of each key', () => {
    for (const key of keys) expect(placeholdersOf(table[key]), key).toEqual(placeholdersOf(en[key]))
  })

  it('keeps shortcuts, error-class words and kept names where English has them', () => {
    for (const key of keys) {
      expect(shortcutsOf(table[key]), key).toEqual(shortcutsOf(en[key]))
      const errorClass = /^\w*Error: /.exec(en[key])?.[0]
      if (errorClass) expect(table[key].startsWith(errorClass), key).toBe(true)
      for (const word of keptWords) {
        if (en[key].includes(word)) expect(table[key], `${key}: ${word}`).toContain(word)
      }
    }
  })

  it('names the product in exactly the keys where English does', () => {
    const withName = (texts: Record<string, string>) => keys.filter((key) => texts[key].includes('Tessik'))
    expect(withName(table)).toEqual(withName(en))
  })

  it.each(fixedRows)('has the fixed text of %s', (key, texts) => {
    expect(table[key]).toBe(texts[language])
  })

  it('brackets a detail the way its own shortcut texts do', () => {
    // Texts built in code, such as "Preferences (Ctrl+,)", must read like these.
    const shortcutTexts: [MessageKey, string, MessageKey][] = [
      ['run', 'Ctrl+Enter', 'runLabel'],
      ['stop', 'Ctrl+.', 'stopLabel'],
      ['hideConsole', 'Ctrl+J', 'hideConsoleTitle'],
      ['newTab', 'Ctrl+T', 'newTabTitle'],
    ]
    for (const [label, detail, whole] of shortcutTexts)
      expect(withDetailIn(language as LanguageId, table[label], detail), whole).toBe(table[whole])
  })
})

describe.each(translated)('%s wording', (language, table) => {
  const [open, close] = quoteMarks[language]

  it('quotes and elides in its own convention where English does', () => {
    for (const key of keys) {
      const text = table[key]
      if (en[key].includes('“')) expect(text.includes(open) && text.includes(close), key).toBe(true)
      if (en[key].includes('…')) expect(text, key).toContain('…')
      expect(text, key).not.toContain('...')
    }
  })

  it.each(terms)('says %s with one word', (english, words) => {
    for (const key of termKeys) {
      if (english.test(en[key])) expect(table[key].toLowerCase(), key).toContain(words[language])
    }
  })

  it('has left no English text behind', () => {
    // Names, placeholders and symbols may match English; words around them never should.
    const ownWords = (text: string) =>
      keptWords.reduce((rest, word) => rest.replaceAll(word, ''), text).replace(/\{\w+\}/g, '')
    const same = keys.filter((key) => table[key] === en[key] && /[a-z]{3,} [a-z]{3,}/i.test(ownWords(en[key])))
    expect(same).toEqual([])
  })
})

// Japanese and Chinese set their own punctuation, full width, and put no spaces
// between words; a space stays only around Latin text, numbers and placeholders.
const wideScript = String.raw`\p{scx=Han}\p{scx=Hira}\p{scx=Kana}\u3000-\u303f\uff00-\uffef`
const narrowAfterWide = new RegExp(`[${wideScript}][?!,.;]`, 'u')
const spaceBetweenWide = new RegExp(`[${wideScript}] [${wideScript}]`, 'u')
const questions = keys.filter((key) => /[^/]\?$/.test(en[key]))

describe.each(tables.filter(([language]) => language === 'ja' || language === 'zh'))('%s punctuation', (_, table) => {
  it('ends every question with a full-width question mark', () => {
    expect(questions.length).toBeGreaterThan(0)
    for (const key of questions) expect(table[key].endsWith('？'), key).toBe(true)
  })

  it('follows its own words with full-width punctuation only', () => {
    for (const key of keys) expect(narrowAfterWide.exec(table[key])?.[0], key).toBeUndefined()
  })

  it('puts no space between two of its own words', () => {
    for (const key of keys) expect(spaceBetweenWide.exec(table[key])?.[0], key).toBeUndefined()
  })
})

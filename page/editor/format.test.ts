import { describe, expect, it } from 'vitest'
import { settingsDefaults } from '../shell/settings.svelte'
import { format } from './format'

const defaults = settingsDefaults

describe('format', () => {
  it.each([
    ['defaults', {}, 'const a = { b: "c" };\n'],
    [
      'no semicolons, single quotes, no bracket spacing',
      { semicolons: false, singleQuotes: true, bracketSpacing: false },
      "const a = {b: 'c'}\n",
    ],
  ])('maps the settings: %s', async (_name, changes, expected) => {
    const result = await format('const a = {b:"c"}', 0, { ...defaults, ...changes })
    expect(result.formatted).toBe(expected)
  })

  it.each([
    ['all', 'always', 'call((x) => x, aaaaaaaaaa, bbbbbbbbbb, {\n    cccccccccc: 1,\n});\n'],
    ['es5', 'avoid', 'call(x => x, aaaaaaaaaa, bbbbbbbbbb, {\n    cccccccccc: 1,\n});\n'],
    ['none', 'always', 'call((x) => x, aaaaaaaaaa, bbbbbbbbbb, {\n    cccccccccc: 1\n});\n'],
  ])(
    'maps width 40, tab width 4, trailing commas %s and arrow parentheses %s',
    async (trailingComma, arrowParens, expected) => {
      const code = 'call(x => x, aaaaaaaaaa, bbbbbbbbbb, { cccccccccc: 1 })'
      const result = await format(code, 0, { ...defaults, printWidth: 40, tabWidth: 4, trailingComma, arrowParens })
      expect(result.formatted).toBe(expected)
    },
  )

  it('chooses the parser by the typescript setting, not by the code', async () => {
    const typed = 'let a: number = 1'
    await expect(format(typed, 0, defaults)).resolves.toMatchObject({ formatted: 'let a: number = 1;\n' })
    await expect(format(typed, 0, { ...defaults, typescript: false })).rejects.toThrow(
      /Unexpected token|Missing semicolon/,
    )
  })

  it('moves the cursor with the text', async () => {
    const code = 'foo(  a,b)'
    const result = await format(code, code.indexOf('b'), defaults)
    expect(result.formatted).toBe('foo(a, b);\n')
    expect(result.formatted[result.cursorOffset]).toBe('b')
  })

  it('reports a syntax error with its position', async () => {
    await expect(format('const = 1', 0, defaults)).rejects.toThrow(/\(1:7\)/)
  })
})

import { readFileSync } from 'node:fs'
import { createRequire } from 'node:module'
import { describe, expect, it } from 'vitest'

const sheet = readFileSync(new URL('./global.css', import.meta.url), 'utf8')
const require = createRequire(import.meta.url)

function rootTokens(): Map<string, string> {
  const root = /:root\s*\{([^}]*)\}/.exec(sheet)![1]
  return new Map([...root.matchAll(/(--[\w-]+):\s*([^;]+);/g)].map(([, name, value]) => [name, value.trim()]))
}

describe('global style sheet', () => {
  it('derives the secondary colours from the theme colours, so a theme change reaches them', () => {
    const tokens = rootTokens()
    expect(tokens.get('--bg')).toBe('#282a36')
    expect(tokens.get('--fg')).toBe('#f8f8f2')
    for (const name of ['--bar', '--line', '--line-strong', '--dim', '--hover', '--error-soft']) {
      expect(tokens.get(name), name).toMatch(
        /^color-mix\(in srgb, var\(--[\w-]+\) \d+%, (var\(--[\w-]+\)|transparent)\)$/,
      )
    }
    for (const name of ['--panel', '--active-line', '--focus']) expect(tokens.get(name), name).toMatch(/^var\(/)
  })

  it('brings 21 font faces, all shown with swap', () => {
    const faces = [...sheet.matchAll(/@import '([^']+)'/g)].flatMap(([, path]) => {
      const css = readFileSync(require.resolve(path), 'utf8')
      return [...css.matchAll(/@font-face\s*\{([^}]*)\}/g)].map(([, body]) => body)
    })
    expect(faces).toHaveLength(21)
    expect(faces.every((face) => face.includes('font-display: swap'))).toBe(true)
  })
})

import { describe, expect, it } from 'vitest'
import { readFileSync } from 'node:fs'

describe('start document', () => {
  it('has the Portuguese language tag, the title and one mount point', () => {
    const html = readFileSync(new URL('../index.html', import.meta.url), 'utf8')
    expect(html).toContain('<html lang="pt-BR">')
    expect(html).toContain('<title>Tessik</title>')
    expect(html).toContain('<div id="app"></div>')
    expect(html).not.toMatch(/<script(?![^>]*\bsrc=)[^>]*>/)
  })
})

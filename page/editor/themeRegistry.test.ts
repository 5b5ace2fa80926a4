import { describe, expect, it } from 'vitest'
import { DeferredThemeRegistry, type ThemeRegistry } from './themeRegistry'
import { pimzelDarkTheme } from './themes'

function recorder(): ThemeRegistry & { calls: string[] } {
  const calls: string[] = []
  return { calls, defineTheme: (name) => calls.push(`define ${name}`), setTheme: (name) => calls.push(`set ${name}`) }
}

describe('DeferredThemeRegistry', () => {
  it('hands the editor only the theme chosen last before it loaded, then passes every call on', () => {
    const themes = new DeferredThemeRegistry()
    themes.defineTheme('a', pimzelDarkTheme)
    themes.setTheme('a')
    themes.defineTheme('b', pimzelDarkTheme)
    themes.setTheme('b')
    const editor = recorder()
    themes.connect(editor)
    themes.defineTheme('c', pimzelDarkTheme)
    themes.setTheme('c')
    expect(editor.calls).toEqual(['define b', 'set b', 'define c', 'set c'])
  })

  it('hands the editor nothing when no theme was chosen before it loaded', () => {
    const themes = new DeferredThemeRegistry()
    const editor = recorder()
    themes.connect(editor)
    expect(editor.calls).toEqual([])
  })
})

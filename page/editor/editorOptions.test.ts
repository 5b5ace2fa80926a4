import { describe, expect, it } from 'vitest'
import { settingsOptions, type EditorOptionSettings } from './editorOptions'

const defaults: EditorOptionSettings = {
  font: 'JetBrains Mono',
  ligatures: true,
  invisibles: false,
  closeBrackets: true,
  autocomplete: true,
  hoverInfo: true,
  signatures: true,
  fontSize: 14,
  lineWrap: true,
  lineNumbers: true,
  activeLine: true,
}

describe('settingsOptions', () => {
  it.each([
    [14, 24, 16],
    [10, 17, 12],
    [15, 26, 17],
    [8, 14, 9],
    [40, 68, 46],
  ])('font size %i gives line height %i and cursor height %i', (fontSize, lineHeight, cursorHeight) => {
    expect(settingsOptions({ ...defaults, fontSize })).toMatchObject({ fontSize, lineHeight, cursorHeight })
  })

  it('maps the defaults', () => {
    expect(settingsOptions(defaults)).toEqual({
      fontFamily: `"JetBrains Mono", 'DejaVu Sans Mono', monospace`,
      fontLigatures: true,
      renderWhitespace: 'none',
      autoClosingBrackets: 'languageDefined',
      autoClosingQuotes: 'languageDefined',
      quickSuggestions: true,
      suggestOnTriggerCharacters: true,
      hover: { enabled: 'on' },
      parameterHints: { enabled: true },
      wordBasedSuggestions: 'off',
      fontSize: 14,
      lineHeight: 24,
      cursorHeight: 16,
      wordWrap: 'on',
      lineNumbers: 'on',
      lineDecorationsWidth: 22,
      lineNumbersMinChars: 5,
      renderLineHighlight: 'all',
    })
  })

  it('maps every switch turned the other way', () => {
    const flipped = {
      ...defaults,
      ligatures: false,
      invisibles: true,
      closeBrackets: false,
      autocomplete: false,
      hoverInfo: false,
      signatures: false,
      lineWrap: false,
      lineNumbers: false,
      activeLine: false,
    }
    expect(settingsOptions(flipped)).toMatchObject({
      fontLigatures: false,
      renderWhitespace: 'all',
      autoClosingBrackets: 'never',
      autoClosingQuotes: 'never',
      quickSuggestions: false,
      suggestOnTriggerCharacters: false,
      hover: { enabled: 'off' },
      parameterHints: { enabled: false },
      wordBasedSuggestions: 'off',
      wordWrap: 'off',
      lineNumbers: 'off',
      lineDecorationsWidth: 16,
      lineNumbersMinChars: 0,
      renderLineHighlight: 'none',
    })
  })
})

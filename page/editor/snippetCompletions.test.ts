import { describe, expect, it } from 'vitest'
import type { editor, Position } from 'monaco-editor'
import { snippetCompletionProvider, type SnippetLike } from './snippetCompletions'

const snippetKind = 27

/** A one-line model whose words are runs of letters. */
function lineModel(text: string) {
  return {
    getLineContent: () => text,
    getWordUntilPosition(position: Position) {
      const start = text.slice(0, position.column - 1).search(/[A-Za-z]*$/)
      return { word: text.slice(start, position.column - 1), startColumn: start + 1, endColumn: position.column }
    },
  } as unknown as editor.ITextModel
}

const snippets: SnippetLike[] = [
  { name: 'fetch json', code: 'await (await fetch(url)).json()', description: '' },
  { name: 'timer', code: 'setTimeout(() => {}, 0)', description: 'A timeout' },
  { name: '   ', code: 'blank name', description: '' },
  { name: 'empty', code: '', description: '' },
]

function suggest(line: string, column = line.length + 1) {
  const provider = snippetCompletionProvider(() => snippets, snippetKind)
  const list = provider.provideCompletionItems(
    lineModel(line),
    { lineNumber: 3, column } as Position,
    {} as never,
    {} as never,
  )
  return (list as unknown as { suggestions: Record<string, unknown>[] }).suggestions
}

describe('snippet completions', () => {
  it.each([
    ['no word typed', 'const a = '],
    ['a member after a dot', 'obj.f'],
  ])('offer nothing for %s', (_case, line) => {
    expect(suggest(line)).toEqual([])
  })

  it('offer every named snippet with code, replacing the typed word, after the service items', () => {
    const items = suggest('  fe')
    expect(items.map((item) => item.label)).toEqual(['fetch json', 'timer'])
    expect(items[0]).toEqual({
      label: 'fetch json',
      detail: 'snippet',
      documentation: 'await (await fetch(url)).json()',
      kind: snippetKind,
      insertText: 'await (await fetch(url)).json()',
      sortText: '~fetch json',
      range: { startLineNumber: 3, endLineNumber: 3, startColumn: 3, endColumn: 5 },
    })
    expect(items[1].documentation).toBe('A timeout')
  })
})

import type { languages, editor, Position } from 'monaco-editor'

/** A saved snippet, as far as completions read it. */
export interface SnippetLike {
  name: string
  code: string
  description: string
}

/**
 * Offers the user's snippets while a word is typed, except after a ".", where
 * only members make sense. They sort after the language service's own items.
 */
export function snippetCompletionProvider(
  getSnippets: () => readonly SnippetLike[],
  snippetKind: languages.CompletionItemKind,
): languages.CompletionItemProvider {
  return {
    provideCompletionItems(model: editor.ITextModel, position: Position) {
      const word = model.getWordUntilPosition(position)
      const before = model.getLineContent(position.lineNumber).charAt(word.startColumn - 2)
      if (word.word === '' || before === '.') return { suggestions: [] }
      const range = {
        startLineNumber: position.lineNumber,
        endLineNumber: position.lineNumber,
        startColumn: word.startColumn,
        endColumn: position.column,
      }
      const suggestions = getSnippets()
        .filter((snippet) => /\S/.test(snippet.name) && snippet.code !== '')
        .map((snippet) => ({
          label: snippet.name,
          detail: 'snippet',
          documentation: snippet.description !== '' ? snippet.description : snippet.code,
          kind: snippetKind,
          insertText: snippet.code,
          sortText: `~${snippet.name}`,
          range,
        }))
      return { suggestions }
    },
  }
}

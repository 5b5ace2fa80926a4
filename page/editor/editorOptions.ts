import type { editor } from 'monaco-editor'
import { fontStack } from '../shell/fontStack'

/** The settings that shape the editor's look and behaviour. */
export interface EditorOptionSettings {
  font: string
  ligatures: boolean
  invisibles: boolean
  closeBrackets: boolean
  autocomplete: boolean
  hoverInfo: boolean
  signatures: boolean
  fontSize: number
  lineWrap: boolean
  lineNumbers: boolean
  activeLine: boolean
}

/** The editor's own padding above line 1; layout reports measure from below it. */
export const topPadding = 12

/** Options the editor starts with; the settings then override their share. */
export const creationOptions: editor.IStandaloneEditorConstructionOptions = {
  model: null,
  automaticLayout: true,
  minimap: { enabled: false },
  padding: { top: topPadding, bottom: 0 },
  scrollBeyondLastLine: true,
  renderLineHighlightOnlyWhenFocus: false,
  cursorWidth: 2,
  renderFinalNewline: 'on',
  overviewRulerLanes: 0,
  hideCursorInOverviewRuler: true,
  overviewRulerBorder: false,
  folding: false,
  glyphMargin: false,
  guides: { indentation: false },
  bracketPairColorization: { enabled: false },
  occurrencesHighlight: 'off',
  fixedOverflowWidgets: true,
  contextmenu: true,
  tabSize: 2,
  // U+2028 and U+2029 are text the user typed: the editor would otherwise ask,
  // through the browser's own confirm box, whether to remove them.
  unusualLineTerminators: 'off',
  scrollbar: { verticalScrollbarSize: 10, horizontalScrollbarSize: 10, useShadows: false },
  // The flat keys are read by parts of the editor that look options up by name.
  ...{ 'bracketPairColorization.enabled': false, 'semanticHighlighting.enabled': false },
}

/** Rounds halves up, as the line and cursor heights are specified. */
function roundHalfUp(value: number): number {
  return Math.floor(value + 0.5)
}

export function lineHeightFor(fontSize: number): number {
  return roundHalfUp(fontSize * 1.7)
}

export function cursorHeightFor(fontSize: number): number {
  return roundHalfUp(fontSize * 1.15)
}

/** The editor options that follow the user's settings. */
export function settingsOptions(s: EditorOptionSettings): editor.IEditorOptions & editor.IGlobalEditorOptions {
  const closing = s.closeBrackets ? 'languageDefined' : 'never'
  return {
    fontFamily: fontStack(s.font),
    fontLigatures: s.ligatures,
    renderWhitespace: s.invisibles ? 'all' : 'none',
    autoClosingBrackets: closing,
    autoClosingQuotes: closing,
    quickSuggestions: s.autocomplete,
    suggestOnTriggerCharacters: s.autocomplete,
    hover: { enabled: s.hoverInfo ? 'on' : 'off' },
    parameterHints: { enabled: s.signatures },
    wordBasedSuggestions: 'off',
    fontSize: s.fontSize,
    lineHeight: lineHeightFor(s.fontSize),
    cursorHeight: cursorHeightFor(s.fontSize),
    wordWrap: s.lineWrap ? 'on' : 'off',
    lineNumbers: s.lineNumbers ? 'on' : 'off',
    lineDecorationsWidth: s.lineNumbers ? 22 : 16,
    lineNumbersMinChars: s.lineNumbers ? 5 : 0,
    renderLineHighlight: s.activeLine ? 'all' : 'none',
  }
}

import { topPadding } from './editorOptions'

/** The editor's line geometry, handed to the output pane. */
export interface EditorLayout {
  /** Top of a code line in pixels, measured from the top of line 1. */
  lineTop(line: number): number
  height: number
  lineHeight: number
}

/** The parts of the editor that a layout report reads. */
export interface LayoutSource {
  lineCount(): number | null
  topForLine(line: number): number
  scrollHeight(): number
  lineHeight(): number
}

export function makeEditorLayout(source: LayoutSource): EditorLayout {
  return {
    lineTop(line: number): number {
      const count = source.lineCount()
      if (count === null) return 0
      const clamped = Math.min(Math.max(Math.trunc(line) || 1, 1), count)
      return source.topForLine(clamped) - topPadding
    },
    height: source.scrollHeight(),
    lineHeight: source.lineHeight(),
  }
}

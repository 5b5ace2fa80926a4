import type { FormatResult } from './format'

/** The shown model at the moment formatting starts. */
export interface FormatSnapshot {
  text: string
  cursorOffset: number
  /** The editor still shows this model, unchanged since the snapshot. */
  isCurrent(): boolean
}

export interface FormatSteps {
  snapshot(): FormatSnapshot | null
  format(text: string, cursorOffset: number): Promise<FormatResult>
  /** Replaces the whole text as one undo step, puts the cursor and keeps the scroll. */
  replace(formatted: string, cursorOffset: number): void
  focus(): void
  alert(message: string): Promise<unknown>
}

/**
 * Formats the shown model. An answer for a model that changed meanwhile is
 * dropped; a failure is shown, and the text stays as it was.
 */
export async function formatShown(steps: FormatSteps): Promise<void> {
  const snapshot = steps.snapshot()
  if (!snapshot) return
  let result: FormatResult
  try {
    result = await steps.format(snapshot.text, snapshot.cursorOffset)
  } catch (error) {
    await steps.alert(error instanceof Error ? error.message : String(error))
    return
  }
  if (!snapshot.isCurrent()) return
  if (result.formatted !== snapshot.text) steps.replace(result.formatted, Math.max(0, result.cursorOffset))
  steps.focus()
}

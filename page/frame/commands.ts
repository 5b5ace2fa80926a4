import { editorFontDefaults } from '../shell/settings.svelte'

/** A snippet's name: the first line that is not blank, trimmed and cut to 40 characters. */
export function snippetName(code: string): string {
  const line = code.split('\n').find((text) => text.trim() !== '')
  return line === undefined ? '' : line.trim().slice(0, 40)
}

/** The font size after a step of the font-size shortcuts; step 0 resets it. */
export function steppedFontSize(current: number, step: number): number {
  if (step === 0) return editorFontDefaults.fontSize
  return Math.min(40, Math.max(8, current + step))
}

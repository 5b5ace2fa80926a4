// The widths the editor measured its font at, kept in the page's storage until the
// next start. Measuring lays out some 10,000 characters in three faces off screen,
// about 10 ms of every start before the caret shows. The editor takes kept widths as
// provisional: it measures again a few seconds later and lays out anew only if the
// font changed meanwhile.

export const fontMetricsKey = 'tessik.editorFontMetrics'

/** What the editor knows of a font: the font itself, and the widths it measured. */
export interface FontMetrics {
  pixelRatio: number
  fontFamily: string
  fontWeight: string
  fontSize: number
  fontFeatureSettings: string
  fontVariationSettings: string
  lineHeight: number
  letterSpacing: number
  isMonospace: boolean
  typicalHalfwidthCharacterWidth: number
  typicalFullwidthCharacterWidth: number
  canUseHalfwidthRightwardsArrow: boolean
  spaceWidth: number
  middotWidth: number
  wsmiddotWidth: number
  maxDigitWidth: number
}

const fields: Record<keyof FontMetrics, 'number' | 'string' | 'boolean'> = {
  pixelRatio: 'number',
  fontFamily: 'string',
  fontWeight: 'string',
  fontSize: 'number',
  fontFeatureSettings: 'string',
  fontVariationSettings: 'string',
  lineHeight: 'number',
  letterSpacing: 'number',
  isMonospace: 'boolean',
  typicalHalfwidthCharacterWidth: 'number',
  typicalFullwidthCharacterWidth: 'number',
  canUseHalfwidthRightwardsArrow: 'boolean',
  spaceWidth: 'number',
  middotWidth: 'number',
  wsmiddotWidth: 'number',
  maxDigitWidth: 'number',
}

// Widths this small come from a font that was not laid out; the editor measures those again.
const widths = [
  'typicalHalfwidthCharacterWidth',
  'typicalFullwidthCharacterWidth',
  'spaceWidth',
  'maxDigitWidth',
] as const

function isMetrics(value: unknown): value is FontMetrics {
  if (typeof value !== 'object' || value === null) return false
  const record = value as Record<string, unknown>
  for (const [name, type] of Object.entries(fields)) {
    const field = record[name]
    if (typeof field !== type || (type === 'number' && !Number.isFinite(field))) return false
  }
  return widths.every((name) => (record[name] as number) > 2)
}

/** The metrics kept by an earlier start, if they are whole. */
export function keptFontMetrics(storage: Pick<Storage, 'getItem'> | null): FontMetrics | null {
  try {
    const kept: unknown = JSON.parse(storage?.getItem(fontMetricsKey) ?? 'null')
    return isMetrics(kept) ? kept : null
  } catch {
    return null
  }
}

/** Keeps the metrics of `info` (the editor's reading of its font) for the next start. */
export function keepFontMetrics(storage: Pick<Storage, 'setItem'> | null, info: FontMetrics): void {
  const metrics = Object.fromEntries(Object.keys(fields).map((name) => [name, info[name as keyof FontMetrics]]))
  if (!isMetrics(metrics)) return
  try {
    storage?.setItem(fontMetricsKey, JSON.stringify(metrics))
  } catch {
    // Storage full or turned off: the next start measures, as without it.
  }
}

/** The widest one-line budget a value gets; also what an unmeasured pane uses. */
export const widestColumns = 72

/**
 * The space before a group's text: its 44 px left padding less the 16 px by
 * which the group reaches into the pane's side padding.
 */
export const groupIndent = 28

/**
 * How many digit-wide characters fit on a group's line. `twentyDigitsWidth` is
 * the measured width of twenty "0" characters in the code font, which averages
 * out the rounding of a single glyph's width.
 */
export function columnBudget(bodyWidth: number, twentyDigitsWidth: number): number {
  const digitWidth = twentyDigitsWidth / 20
  if (!(digitWidth > 0) || !Number.isFinite(bodyWidth)) return widestColumns
  return Math.floor((bodyWidth - groupIndent) / digitWidth)
}

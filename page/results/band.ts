/**
 * Top of the active-line band in the output pane, or -1 for no band. The band
 * continues the editor's cursor-line highlight across the pane when no output
 * group stands on that line (a group there is highlighted itself).
 */
export function bandTop(
  activeLine: number,
  groupLines: readonly (number | null)[],
  markActiveLine: boolean,
  lineTop: (line: number) => number,
): number {
  if (!markActiveLine || groupLines.includes(activeLine)) return -1
  return lineTop(activeLine)
}

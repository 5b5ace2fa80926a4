/**
 * Top margins that put each output group at the top of its code line, or right
 * below the previous group when that one reaches further down. `heights` are the
 * groups' measured heights, `lines` their code lines (null: follows directly).
 * Groups never overlap and keep their order.
 */
export function groupMargins(
  heights: readonly number[],
  lines: readonly (number | null)[],
  lineTop: (line: number) => number,
): number[] {
  let y = 0
  return lines.map((line, index) => {
    const target = line === null ? y : lineTop(line)
    const margin = Math.max(0, target - y)
    y += margin + (heights[index] ?? 0)
    return margin
  })
}

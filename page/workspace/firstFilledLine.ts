/** The first line that is not blank, trimmed and cut to 40 characters: a tab's or snippet's automatic name. */
export function firstFilledLine(code: string): string {
  const line = code.split('\n').find((text) => text.trim() !== '')
  return line === undefined ? '' : line.trim().slice(0, 40)
}

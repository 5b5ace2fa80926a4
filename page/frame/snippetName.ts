/** A snippet's name: the first line that is not blank, trimmed and cut to 40 characters. */
export function snippetName(code: string): string {
  const line = code.split('\n').find((text) => text.trim() !== '')
  return line === undefined ? '' : line.trim().slice(0, 40)
}

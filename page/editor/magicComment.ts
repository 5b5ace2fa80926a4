/** A trailing "//?" marker, with the white space around it. */
const marker = /\s*\/\/\s*\?\s*$/

/** The line with its magic comment removed, or added when it had none. */
export function toggleMagicComment(line: string): string {
  if (marker.test(line)) return line.replace(marker, '')
  return `${line.trimEnd()} //?`
}

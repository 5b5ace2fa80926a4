/**
 * The leading error name of an error text ("TypeError: "), cut only when the
 * message itself follows on the same line, so a bare name stays readable.
 */
export const errorNamePattern = /^\w*Error: (?=.)/

export function withoutErrorName(text: string): string {
  return text.replace(errorNamePattern, '')
}

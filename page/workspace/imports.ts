// Finds the package names a piece of code imports, without parsing it, so the
// editor can load the typings of installed packages. Matches in comments and
// strings count too.

// The optional "(" after "import" is its own group with its own white space:
// two adjacent `\s*` around an optional "(" backtrack quadratically on long
// runs of spaces, while this form stays linear.
const importPattern =
  /\b(?:from\s*|import\s*(?:\(\s*)?|require\s*\(\s*)['"`]((?:@[^/'"`\s]+\/)?[^./'"`\s:][^/'"`\s:]*)/g

/**
 * The distinct package names imported by `code`, in the order of first use: a
 * bare name up to its first "/", a scoped one up to its second, a name with a
 * colon cut at the colon; relative and absolute paths give nothing.
 */
export function importScanner(code: string): string[] {
  const names = new Set<string>()
  for (const match of code.matchAll(importPattern)) names.add(match[1])
  return [...names]
}

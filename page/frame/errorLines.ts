/** The distinct lines of error entries, in first-occurrence order, for the editor's marks. */
export function errorLines(entries: readonly { kind: string; line: number | null }[]): number[] {
  const lines = new Set<number>()
  for (const entry of entries) if (entry.kind === 'error' && entry.line !== null) lines.add(entry.line)
  return [...lines]
}

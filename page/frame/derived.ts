/** How the editor and the output pane scroll, by the `scrolling` and `matchLines` settings. */
export function scrollLink(scrolling: string, matchLines: boolean): { linked: boolean; follow: boolean } {
  if (scrolling === 'synchronous') return { linked: true, follow: false }
  if (scrolling === 'automatic') return { linked: matchLines, follow: !matchLines }
  return { linked: false, follow: false }
}

/** The distinct lines of error entries, in first-occurrence order, for the editor's marks. */
export function errorLines(entries: readonly { kind: string; line: number | null }[]): number[] {
  const lines = new Set<number>()
  for (const entry of entries) if (entry.kind === 'error' && entry.line !== null) lines.add(entry.line)
  return [...lines]
}

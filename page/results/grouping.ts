/** The fields of an output entry that decide where it is shown. */
export interface PlacedEntry {
  id: number
  line: number | null
}

/** One block of the output pane: the entries of one code line, or one line-less entry. */
export interface OutputGroup<E extends PlacedEntry> {
  line: number | null
  key: string
  entries: E[]
}

/**
 * Groups entries for the output pane. With `matchLines` the entries of a line
 * share one group and the line groups come first, by line; line-less entries
 * follow in arrival order. Without it every entry stands alone, in arrival order.
 */
export function groupEntries<E extends PlacedEntry>(entries: readonly E[], matchLines: boolean): OutputGroup<E>[] {
  if (!matchLines) return entries.map((entry) => loneGroup(entry))
  const byLine = new Map<number, OutputGroup<E>>()
  const lineless: OutputGroup<E>[] = []
  for (const entry of entries) {
    if (entry.line === null || entry.line === undefined) {
      lineless.push(loneGroup(entry))
      continue
    }
    const group = byLine.get(entry.line)
    if (group) group.entries.push(entry)
    else byLine.set(entry.line, { line: entry.line, key: `L${entry.line}`, entries: [entry] })
  }
  const lineGroups = [...byLine.values()].sort((a, b) => (a.line as number) - (b.line as number))
  return [...lineGroups, ...lineless]
}

function loneGroup<E extends PlacedEntry>(entry: E): OutputGroup<E> {
  return { line: null, key: String(entry.id), entries: [entry] }
}

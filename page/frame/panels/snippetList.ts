// The snippet library's list rules: the filter, moving the selection with the
// arrow keys, and where the selection goes after a deletion.
import type { Snippet } from '../../workspace/model'

/** The snippets whose name, description or code holds the filter, ignoring case; all for a blank filter. */
export function filterSnippets<S extends Snippet>(snippets: readonly S[], filter: string): S[] {
  const wanted = filter.trim().toLowerCase()
  return snippets.filter((snippet) =>
    `${snippet.name}\n${snippet.description}\n${snippet.code}`.toLowerCase().includes(wanted),
  )
}

/**
 * The shown snippet one step down (+1) or up (-1) from the selected one,
 * wrapping at the ends; from a selection that is not shown, down takes the
 * first and up the last. Null when nothing is shown.
 */
export function stepSelection(shown: readonly Snippet[], selectedId: string | null, step: 1 | -1): string | null {
  if (shown.length === 0) return null
  const at = shown.findIndex((snippet) => snippet.id === selectedId)
  if (at < 0) return (step > 0 ? shown[0] : shown[shown.length - 1]).id
  return shown[(at + step + shown.length) % shown.length].id
}

/** The snippet selected once the one at `index` has gone from `remaining`: the one now there, or the new last. */
export function selectionAfterDelete(remaining: readonly Snippet[], index: number): string | null {
  return remaining[Math.min(index, remaining.length - 1)]?.id ?? null
}

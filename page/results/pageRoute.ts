// Which tab a window message is for. Pages of browser runs mark their
// messages with the field `pimzel` and name their tab; everything else that
// reaches the window (other frames, the editor's own messages) is not ours.

/** The tab of `tabs` that the marked message `data` names, if any. */
export function addressedTab<T extends { id: string }>(data: unknown, tabs: readonly T[]): T | undefined {
  if (typeof data !== 'object' || data === null) return undefined
  const { pimzel, tab } = data as Record<string, unknown>
  if (!pimzel || typeof tab !== 'string') return undefined
  return tabs.find((candidate) => candidate.id === tab)
}

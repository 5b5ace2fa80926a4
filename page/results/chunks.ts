/**
 * Splits a list into consecutive runs of at most `size` items. Every run but the
 * last is full, so appending items changes only the last run or adds new ones.
 */
export function chunksOf<T>(items: readonly T[], size: number): T[][] {
  const chunks: T[][] = []
  for (let start = 0; start < items.length; start += size) chunks.push(items.slice(start, start + size))
  return chunks
}

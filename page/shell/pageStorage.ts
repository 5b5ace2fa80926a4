/** The page's local storage, kept by the host between starts; null where it is turned off. */
export function pageStorage(): Storage | null {
  try {
    return globalThis.localStorage ?? null
  } catch {
    return null
  }
}

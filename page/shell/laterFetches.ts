/** The start document's template that holds the fetches of code the page needs only after its first frame. */
export const laterFetchesId = 'later-fetches'

/**
 * Starts the fetches that the start document holds back. Their bytes, fetched
 * during the start, would hold its first frame back; fetched after it, they are
 * there by the time the code is imported.
 */
export function startLaterFetches(document: Document): void {
  const held = document.getElementById(laterFetchesId)
  if (held?.tagName === 'TEMPLATE') document.head.append((held as HTMLTemplateElement).content.cloneNode(true))
}

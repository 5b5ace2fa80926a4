/**
 * Shows `markup` in `block`, which shows `shown` (undefined: nothing yet). A
 * block whose markup only grew or was cut at its end keeps the nodes it still
 * shows, as content drawn node by node does (a selection in it stays): it takes
 * only what it gained, or lets go of what it lost. Anything else is drawn anew.
 */
export function showMarkup(block: Element, shown: string | undefined, markup: string): void {
  if (shown !== undefined && markup.startsWith(shown)) {
    block.insertAdjacentHTML('beforeend', markup.slice(shown.length))
  } else if (shown !== undefined && shown.startsWith(markup)) {
    const kept = block.ownerDocument.createElement('template')
    kept.innerHTML = markup
    while (block.childNodes.length > kept.content.childNodes.length) block.lastChild!.remove()
  } else {
    block.innerHTML = markup
  }
}

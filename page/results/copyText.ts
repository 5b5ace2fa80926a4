/**
 * The text of a selection in the output pane, as the pane shows it. A long
 * group is drawn as blocks of entries, and only near the viewport: copied as
 * it stands, each block would begin a line of its own, and whatever is not
 * drawn would be missing. Here a group reads as the one paragraph it shows,
 * and the entries that are not drawn are filled in from their texts.
 */

/** The texts of what the pane does not draw. */
export interface UndrawnTexts {
  /** The text of the whole group at `index`. */
  group(index: number): string
  /** The texts of the entries [start, end) of the group at `index`, as they read in it. */
  entries(index: number, start: number, end: number): string
}

/**
 * The text of `range`, a selection within the pane's body; null when it lies
 * within one block of entries, which the web view copies as it is.
 */
export function selectionText(range: Range, undrawn: UndrawnTexts): string | null {
  const common = range.commonAncestorContainer
  const within = (common instanceof Element ? common : common.parentElement)?.closest('.group, .run')
  if (within?.classList.contains('run')) return null
  const fragment = range.cloneContents()
  const blocks = [...fragment.children]
  if (within) {
    // The selection lies within one group: its pieces are the fragment's blocks.
    return blocks.some((block) => block.classList.contains('run') || isGroupGap(block))
      ? piecesText(fragment.childNodes, Number((within as HTMLElement).dataset.index), undrawn)
      : null
  }
  return blocks
    .filter((block) => block.classList.contains('group') || isBodyGap(block))
    .map((block) => (isBodyGap(block) ? bodyGapText(block, undrawn) : groupText(block as HTMLElement, undrawn)))
    .join('\n')
}

function isBodyGap(element: Element): boolean {
  return element.classList.contains('gap') && element.hasAttribute('data-from')
}

function isGroupGap(element: Element): boolean {
  return element.classList.contains('gap') && element.hasAttribute('data-start')
}

function bodyGapText(gap: Element, undrawn: UndrawnTexts): string {
  const from = Number(gap.getAttribute('data-from'))
  const to = Number(gap.getAttribute('data-to'))
  return Array.from({ length: Math.max(0, to - from) }, (_, offset) => undrawn.group(from + offset)).join('\n')
}

function groupText(group: HTMLElement, undrawn: UndrawnTexts): string {
  return piecesText(group.childNodes, Number(group.dataset.index), undrawn)
}

/** A group's drawn blocks and gaps, read as one paragraph. */
function piecesText(nodes: NodeListOf<ChildNode>, group: number, undrawn: UndrawnTexts): string {
  let text = ''
  for (const node of nodes) {
    let piece: string
    if (node instanceof Element && isGroupGap(node)) {
      piece = undrawn.entries(group, Number(node.getAttribute('data-start')), Number(node.getAttribute('data-end')))
    } else if (node instanceof Element && node.classList.contains('run')) {
      piece = shownText(node)
    } else {
      continue
    }
    if (piece === '') continue
    // Entries read one after the other with a space between them.
    if (text !== '' && !/\s$/.test(text) && !/^\s/.test(piece)) text += ' '
    text += piece
  }
  return text
}

/** A node's text as drawn: an opened value's items stand on lines of their own. */
function shownText(node: Node): string {
  if (!(node instanceof Element)) return node.textContent ?? ''
  const inner = [...node.childNodes].map(shownText).join('')
  if (node.classList.contains('v-kids')) return `${inner}\n`
  if (node.parentElement?.classList.contains('v-kids')) return `\n${inner}`
  return inner
}

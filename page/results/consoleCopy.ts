/**
 * The text of a selection in the console panel, as the panel shows it. Rows
 * far from the viewport are not drawn, gaps stand for them: a selection that
 * reaches over a gap reads its drawn parts as the web view reads them, and
 * the texts of the rows the gap stands for in between.
 */

/** One row as a copy reads it: its tag, its text and its line link, each on a line of its own. */
export function rowCopyText(tag: string, text: string, link: string | null): string {
  return `${tag}\n${text}\n${link === null ? '' : `${link}\n`}`
}

/**
 * The text of `selection` within the rows block `rows`, whose gaps carry the
 * rows they stand for in `data-start` and `data-end`; `undrawn` gives the text
 * of those rows. Null when the selection reaches over no gap, which the web
 * view copies as it is.
 */
export function selectionText(
  selection: Selection,
  rows: Element,
  undrawn: (start: number, end: number) => string,
): string | null {
  if (selection.rangeCount === 0 || selection.isCollapsed) return null
  const range = selection.getRangeAt(0)
  if (!rows.contains(range.commonAncestorContainer)) return null
  const gaps = [...rows.querySelectorAll(':scope > .gap')].filter((gap) => range.intersectsNode(gap))
  if (gaps.length === 0) return null
  let text = ''
  let from = range.cloneRange()
  for (const gap of gaps) {
    from.setEndBefore(gap)
    text += drawnText(selection, from)
    text += undrawn(Number(gap.getAttribute('data-start')), Number(gap.getAttribute('data-end')))
    from = range.cloneRange()
    from.setStartAfter(gap)
  }
  text += drawnText(selection, from)
  selection.removeAllRanges()
  selection.addRange(range)
  return text
}

/** The text of a drawn part, read through the selection, which gives the text as drawn. */
function drawnText(selection: Selection, part: Range): string {
  if (part.collapsed) return ''
  selection.removeAllRanges()
  selection.addRange(part)
  return selection.toString()
}

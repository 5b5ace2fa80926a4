import { splitPercent } from './splitter'

export interface SplitterDrag {
  /** The area whose share the splitter sets. */
  container: HTMLElement
  /** The share runs top to bottom instead of left to right. */
  stacked: boolean
  /** Pixels at the top of the container that are not part of the share (a pane head). */
  offset?: number
  store(percent: number): void
  ondragging(on: boolean): void
}

// WebKit numbers the mouse's pointer 1, as the other engines do.
const mousePointerId = 1

/**
 * Follows the pointer from a press on a splitter until it is released: every
 * move stores the pointer's share of the container. The pointer is captured,
 * so the drag goes on over frames and outside the splitter's thin line.
 *
 * The press is a pointerdown, or a mousedown that came without one: after a
 * drag and drop in the page (a tab moved in the strip), WebKitGTK sends the
 * next press as a mousedown only. A pointerdown whose default is prevented
 * gets no mousedown, so one press never starts two drags.
 */
export function dragSplitter(event: MouseEvent, drag: SplitterDrag): void {
  const splitter = event.currentTarget as HTMLElement
  // A drag that starts a text selection would select the panes' text as the pointer moves.
  event.preventDefault()
  splitter.setPointerCapture?.(event instanceof PointerEvent ? event.pointerId : mousePointerId)
  drag.ondragging(true)

  const move = (moved: PointerEvent) => {
    const percent = splitPercent(
      { x: moved.clientX, y: moved.clientY },
      drag.container.getBoundingClientRect(),
      drag.stacked,
      drag.offset,
    )
    if (percent !== null) drag.store(percent)
  }
  const end = () => {
    splitter.removeEventListener('pointermove', move)
    splitter.removeEventListener('pointerup', end)
    splitter.removeEventListener('pointercancel', end)
    drag.ondragging(false)
  }
  splitter.addEventListener('pointermove', move)
  splitter.addEventListener('pointerup', end)
  splitter.addEventListener('pointercancel', end)
}

// Where the tab strip's context menu opens: at the pointer, kept inside the window.

export const contextMenuWidth = 220
const contextMenuMargin = 8

/** The context menu's left edge: at the pointer, moved left so the menu and a margin fit in the window. */
export function contextMenuX(pointerX: number, windowWidth: number): number {
  return Math.min(pointerX, windowWidth - contextMenuWidth - contextMenuMargin)
}

// The console panel's rules that need no DOM: the tag of a row and when the
// rows follow their end.

export type ConsoleView = 'console' | 'errors'

const tagKeys = {
  log: 'logTag',
  note: 'logTag',
  warn: 'warning',
  'error-log': 'error',
  error: 'error',
} as const

/** Every tag a row can show, once each. */
export const consoleTagKeys = [...new Set(Object.values(tagKeys))]

/** The message key of a row's tag; the panel shows only these five kinds. */
export function consoleTagKey(kind: string): 'logTag' | 'warning' | 'error' {
  return Object.hasOwn(tagKeys, kind) ? tagKeys[kind as keyof typeof tagKeys] : 'logTag'
}

/** How close to the end, in px, still counts as being at the end. */
export const stickSlackPx = 8

interface ScrollBox {
  scrollTop: number
  readonly scrollHeight: number
  readonly clientHeight: number
}

/**
 * Keeps the console view at its end while the user is there: scrolling up
 * by 8 px or more lets it be until the user comes back near the end. The
 * errors view never moves by itself. One flag serves both views.
 */
export class StickToEnd {
  #stick = true

  /** Whether the user is at the end of the rows. */
  get stuck(): boolean {
    return this.#stick
  }

  scrolled(box: ScrollBox): void {
    this.#stick = box.scrollHeight - box.scrollTop - box.clientHeight < stickSlackPx
  }

  /** Called once the rows shown have been drawn. */
  follow(box: ScrollBox, view: ConsoleView): void {
    if (view === 'console' && this.#stick) box.scrollTop = box.scrollHeight
  }
}

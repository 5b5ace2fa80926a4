// Gives the keyboard back to the editor when a freshly shown page takes it by
// itself (an autofocused field, a script's focus()), while a user who clicks
// into the frame keeps it there.
import { windowClock, type Clock } from '../../shell/clock'

/** How long after its frame is attached a page may not take the focus. */
export const guardPeriod = 1500

export interface FocusGuardDeps {
  clock: Pick<Clock, 'now' | 'setTimeout'>
  /** The document's focused element. */
  focused(): Element | null
  /** Gives the keyboard back to the editor. */
  steal(): void
}

const windowDeps = {
  clock: windowClock,
  focused: () => document.activeElement,
}

export class FocusGuard {
  /** The pointer is over the web view. */
  pointerInside = false
  #attachedAt = 0
  #deps: FocusGuardDeps

  constructor(steal: () => void, deps: Partial<FocusGuardDeps> = {}) {
    this.#deps = { ...windowDeps, steal, ...deps }
  }

  /** The frame of the active tab was attached. */
  attached(): void {
    this.#attachedAt = this.#deps.clock.now()
  }

  /**
   * The window lost the keyboard, maybe to a frame. Which element took it is
   * known only once the blur and its events are over.
   */
  blurred = (): void => {
    const { clock, focused, steal } = this.#deps
    clock.setTimeout(() => {
      if (this.pointerInside || clock.now() - this.#attachedAt >= guardPeriod) return
      if (focused()?.tagName === 'IFRAME') steal()
    }, 0)
  }
}

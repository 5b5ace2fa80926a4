// Gives the keyboard back to the editor when a freshly shown page takes it by
// itself (an autofocused field, a script's focus()), while a user who clicks
// into the frame keeps it there.

/** How long after its frame is attached a page may not take the focus. */
export const guardPeriod = 1500

export interface FocusGuardDeps {
  now(): number
  /** Runs `task` once the current task and its events are over. */
  later(task: () => void): void
  /** The document's focused element. */
  focused(): Element | null
  /** Gives the keyboard back to the editor. */
  steal(): void
}

const windowDeps = {
  now: () => Date.now(),
  later: (task: () => void) => void setTimeout(task, 0),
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
    this.#attachedAt = this.#deps.now()
  }

  /**
   * The window lost the keyboard, maybe to a frame. Which element took it is
   * known only once the blur is over.
   */
  blurred = (): void => {
    this.#deps.later(() => {
      if (this.pointerInside || this.#deps.now() - this.#attachedAt >= guardPeriod) return
      if (this.#deps.focused()?.tagName === 'IFRAME') this.#deps.steal()
    })
  }
}

// The page's one view of time: timers, animation frames and the time of day,
// handed to the parts that need them so that tests can drive them by hand.

export type TimerHandle = ReturnType<typeof setTimeout>

export interface Clock {
  now(): number
  setTimeout(callback: () => void, ms: number): TimerHandle
  clearTimeout(handle: TimerHandle): void
  requestFrame(callback: () => void): number
  cancelFrame(handle: number): void
}

/**
 * Callbacks asked for the next animation frame, run together in one callback
 * of the window's: the state they change is then drawn in one update of the
 * page, with one layout, not one update each.
 */
export class FrameQueue {
  #due = new Map<number, () => void>()
  #last = 0
  #frame = 0

  request(callback: () => void): number {
    this.#due.set(++this.#last, callback)
    if (this.#frame === 0) this.#frame = requestAnimationFrame(() => this.#run())
    return this.#last
  }

  cancel(handle: number): void {
    this.#due.delete(handle)
    if (this.#due.size > 0 || this.#frame === 0) return
    cancelAnimationFrame(this.#frame)
    this.#frame = 0
  }

  #run(): void {
    // Asked for while these run: the frame after.
    const due = [...this.#due.values()]
    this.#due.clear()
    this.#frame = 0
    for (const callback of due) {
      try {
        callback()
      } catch (error) {
        // One failing callback must not keep the others from their frame.
        queueMicrotask(() => {
          throw error
        })
      }
    }
  }
}

const windowFrames = new FrameQueue()

/** The window's own timers and frames; they look up the global timers at each call, so fake timers apply. */
export const windowClock: Clock = {
  now: () => Date.now(),
  setTimeout: (callback, ms) => setTimeout(callback, ms),
  clearTimeout: (handle) => clearTimeout(handle),
  requestFrame: (callback) => windowFrames.request(callback),
  cancelFrame: (handle) => windowFrames.cancel(handle),
}

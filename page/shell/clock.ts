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

/** The window's own timers and frames; they look up the global timers at each call, so fake timers apply. */
export const windowClock: Clock = {
  now: () => Date.now(),
  setTimeout: (callback, ms) => setTimeout(callback, ms),
  clearTimeout: (handle) => clearTimeout(handle),
  requestFrame: (callback) => requestAnimationFrame(callback),
  cancelFrame: (handle) => cancelAnimationFrame(handle),
}

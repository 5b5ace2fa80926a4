// Loop protection. The main thread notes the time whenever its event loop
// turns; a guard inside every loop body looks at a flag that the lifeline
// worker raises every tick, and only then at the clock. A loop that kept the
// thread from turning for LOOP_LIMIT_MS is stopped, whether it is busy or
// only awaits settled promises; a loop that waits on timers or I/O is not.

export const LOOP_LIMIT_MS = 1000
const TURN_MS = 100

/**
 * `tick`: the worker's flag. `trip(line)` is called when a loop ran too long
 * and must throw. Answers `{ check(line), stop() }`.
 */
export function createLoopGuard(tick, trip) {
  let turnedAt = Date.now()
  const turns = setInterval(() => {
    turnedAt = Date.now()
  }, TURN_MS)
  turns.unref()
  return {
    check(line) {
      if (tick[0] === 0) return
      tick[0] = 0
      if (Date.now() - turnedAt >= LOOP_LIMIT_MS) trip(line)
    },
    stop() {
      clearInterval(turns)
    },
  }
}

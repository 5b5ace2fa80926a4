// Where the user's code is, and whether a loop holds the thread, seen from
// the probes that instrumented code passes: the process has no thread of its
// own to watch it. Each probe counts, and every so many probes the count is
// traded for a look at the clock: often enough to see time pass within a few
// milliseconds, seldom enough that a tight loop does not notice. How many
// probes go between two looks follows how quickly the last ones came. At
// each look the line of the probe is told when it has changed, and
// a loop that has kept the event loop from turning for LOOP_LIMIT_MS is
// stopped, whether it is busy or only awaits settled promises; a loop that
// waits on timers or I/O is not.

export const LOOP_LIMIT_MS = 1000
// How often the event loop notes that it turns.
const TURN_MS = 100
// How long between two looks at the clock, at most this many probes apart.
const LOOK_MS = 5
const MAX_PROBES_PER_LOOK = 1000

/**
 * `tellLine(line)` tells the engine the line the code last passed;
 * `trip(line)` is called when a loop ran too long, and must throw. Answers
 * `{ passed(line), loop(line), stop() }`: `passed` for each probe, `loop`
 * for each turn of a loop, `stop` once the run has ended.
 */
export function createProgress({ tellLine, trip }) {
  let told = 0
  let probesLeft = 1
  let probesPerLook = 1
  let lookedAt = Date.now()
  let turnedAt = lookedAt
  const turns = setInterval(() => {
    turnedAt = Date.now()
  }, TURN_MS)
  turns.unref()

  /** Looks at the clock at a probe on `line`; answers the time. */
  function look(line) {
    const now = Date.now()
    const elapsed = now - lookedAt
    lookedAt = now
    // Twice as many at most, so that a loop that turns slow is seen soon.
    const fitting = elapsed === 0 ? Infinity : Math.floor((probesPerLook * LOOK_MS) / elapsed)
    probesPerLook = Math.max(1, Math.min(fitting, probesPerLook * 2, MAX_PROBES_PER_LOOK))
    probesLeft = probesPerLook
    if (line !== told) {
      told = line
      tellLine(line)
    }
    return now
  }

  return {
    passed(line) {
      if (--probesLeft <= 0) look(line)
    },
    loop(line) {
      if (--probesLeft <= 0 && look(line) - turnedAt >= LOOP_LIMIT_MS) trip(line)
    },
    stop() {
      clearInterval(turns)
    },
  }
}

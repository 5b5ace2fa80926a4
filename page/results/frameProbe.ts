// The liveness probe of a browser run's frame: every second the page is
// pinged, and a page that has sent nothing for more than 4 s marks its tab
// as not responding. Any accepted message from the page counts as an answer.

export const pingPeriod = 1000
/** A tick this long after the previous one means our own timers were held up. */
export const lateTick = 2.5 * pingPeriod
export const stuckAfter = 4000

/** What the probe reads and writes on a tab. */
export interface ProbedTab {
  answered: number
  stuck: boolean
  post(message: { op: 'ping' }): void
}

export interface ProbeTimers {
  now(): number
  setInterval(tick: () => void, ms: number): unknown
  clearInterval(timer: unknown): void
}

const windowTimers: ProbeTimers = {
  now: () => Date.now(),
  setInterval: (tick, ms) => setInterval(tick, ms),
  clearInterval: (timer) => clearInterval(timer as ReturnType<typeof setInterval>),
}

/**
 * Starts probing the page of `tab`, whose frame was just attached: the page
 * has 4 s from now for its first answer. Answers the function that stops it.
 */
export function probeFrame(tab: ProbedTab, timers: ProbeTimers = windowTimers): () => void {
  tab.answered = timers.now()
  let lastTick = tab.answered
  const timer = timers.setInterval(() => {
    const now = timers.now()
    // A late tick gives a fresh 4 s: the delay was ours (a busy app page, a
    // suspended machine), not the page's.
    if (now - lastTick > lateTick) tab.answered = now
    lastTick = now
    tab.stuck = now - tab.answered > stuckAfter
    tab.post({ op: 'ping' })
  }, pingPeriod)
  return () => timers.clearInterval(timer)
}

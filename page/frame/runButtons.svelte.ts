// The look of the Run and Stop buttons. The spinner waits 300 ms so that a
// quick run, the usual case while typing, never flashes it.
import { windowClock, type Clock } from '../shell/clock'

/** How long a run goes on before the Run button spins and the Stop button fills. */
export const spinDelayMs = 300

/** Whether the tab shown has been running for at least 300 ms. */
export class SpinDelay {
  spinning = $state(false)
  #clock: Pick<Clock, 'setTimeout' | 'clearTimeout'>

  constructor(clock: Pick<Clock, 'setTimeout' | 'clearTimeout'> = windowClock) {
    this.#clock = clock
  }

  /**
   * Starts the delay when `running`; the answer cancels it and stops the
   * spinner. An effect that reads the tab and its running flag returns it, so
   * the run's end or another tab starts over.
   */
  follow(running: boolean): () => void {
    if (!running) return () => {}
    const timer = this.#clock.setTimeout(() => (this.spinning = true), spinDelayMs)
    return () => {
      this.#clock.clearTimeout(timer)
      this.spinning = false
    }
  }
}

export interface StopLook {
  /** Nothing to stop: dim, not filled. */
  off: boolean
  /** Running for 300 ms: filled. */
  live: boolean
  /** Not responding: red, over either of the others. */
  stuck: boolean
  title: 'stopTitle' | 'nothingToStop'
}

/**
 * The Stop button's classes and tooltip key; a browser page still shown can be
 * stopped too. The tooltip follows the look: a red button has something to stop.
 */
export function stopLook(spinning: boolean, page: string | null, stuck: boolean): StopLook {
  const canStop = spinning || page !== null || stuck
  return {
    off: !canStop,
    live: spinning && !stuck,
    stuck,
    title: canStop ? 'stopTitle' : 'nothingToStop',
  }
}

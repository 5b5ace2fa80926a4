import { SvelteSet } from 'svelte/reactivity'
import { windowClock, type Clock, type TimerHandle } from '../shell/clock'

/** How long Wait keeps a tab's not-responding banner away. */
export const waitMs = 10_000

/**
 * The tabs whose not-responding banner the user put off with Wait. Each press
 * holds that tab's banner back for its own 10 s; other tabs are unaffected.
 */
export class BannerHold {
  readonly hidden = new SvelteSet<string>()
  #timers = new Set<TimerHandle>()
  #clock: Pick<Clock, 'setTimeout' | 'clearTimeout'>

  constructor(clock: Pick<Clock, 'setTimeout' | 'clearTimeout'> = windowClock) {
    this.#clock = clock
  }

  wait(tabId: string): void {
    this.hidden.add(tabId)
    const timer = this.#clock.setTimeout(() => {
      this.#timers.delete(timer)
      this.hidden.delete(tabId)
    }, waitMs)
    this.#timers.add(timer)
  }

  /** Cancels every pending timer; the layout calls it when it goes away. */
  dispose(): void {
    for (const timer of this.#timers) this.#clock.clearTimeout(timer)
    this.#timers.clear()
  }
}

// Tests wait on what they can see rather than for a time: X input, the page and the
// engine all answer later on a busy machine, and a fixed pause is either too short
// there or wasted everywhere else.
import { setTimeout as sleep } from 'node:timers/promises'

/**
 * Calls `check` until it gives a truthy value, which it then gives; fails after `timeout` ms
 * with `what`. The time is generous: on a machine busy with other builds and tests, the
 * window and its engine answer many times slower than on an idle one.
 */
export async function waitFor(what, check, { timeout = 30000, interval = 50 } = {}) {
  const deadline = Date.now() + timeout
  let last
  for (;;) {
    try {
      const value = await check()
      if (value) return value
    } catch (error) {
      last = error
    }
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}${last ? `: ${last.message}` : ''}`)
    await sleep(interval)
  }
}

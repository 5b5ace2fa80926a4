// Timing helpers shared by the benchmarks.
import { spawnSync } from 'node:child_process'

/** The middle value; of an even count, the upper of the two middle ones. */
export const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)]

export const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms))

/** The median time of `rounds` cold starts of `node` with `args`, each to its exit. */
export function coldNodeTime(args, rounds) {
  const times = []
  for (let i = 0; i < rounds; i++) {
    const started = performance.now()
    spawnSync(process.execPath, args)
    times.push(performance.now() - started)
  }
  return median(times)
}

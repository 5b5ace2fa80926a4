// Whether a busy tab can starve another in the engine: while 20 tabs flood
// their output, the time from a 21st tab's `run` of `1+1` to its `done`, as a
// reader that parses every line (as the page does) reads them from the
// engine; beside the same run with nothing else running. The whole window's
// target is 0.5 s; the engine's share of it is set at a fifth.
import { mkdtemp, rm } from 'node:fs/promises'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { report } from './lib/report.mjs'
import { median, pause } from './lib/timing.mjs'
import { startTimedEngine } from './lib/timed-engine.mjs'

const FLOODING_TABS = 20
const ROUNDS = 5
const FLOOD = 'for (let i = 0; ; i++) console.log(i, "x".repeat(60))'
const TARGET_MS = 100

/** The time of a `1+1` run in a tab of its own once every flood has shown output. */
async function quickRunDuringFloods(engine, round) {
  const floods = Array.from({ length: FLOODING_TABS }, (_, i) => `flood-${round}-${i}`)
  const flowing = new Set()
  let allFlowing
  const started = new Promise((resolve) => (allFlowing = resolve))
  const ended = new Set()
  let allEnded
  const finished = new Promise((resolve) => (allEnded = resolve))
  engine.onLine((msg) => {
    if (!floods.includes(msg.tab)) return
    if (msg.ev === 'entry' && flowing.add(msg.tab).size === floods.length) allFlowing()
    if (msg.ev === 'done' && ended.add(msg.tab).size === floods.length) allEnded()
  })
  const runs = floods.map((tab) => engine.timedRun(FLOOD, tab))
  await started
  const time = await engine.timedRun('1+1', `quick-${round}`)
  await finished
  await Promise.all(runs)
  return time
}

const dataHome = await mkdtemp(join(tmpdir(), 'tessik-bench-'))
try {
  const engine = startTimedEngine(dataHome)
  const idle = []
  const busy = []
  await engine.settledRun('1+1')
  for (let round = 0; round < ROUNDS; round++) {
    idle.push(await engine.settledRun('1+1'))
    await pause(400)
    busy.push(await quickRunDuringFloods(engine, round))
  }
  await engine.stop()
  const value = median(busy)
  report({
    measure: `${FLOODING_TABS} tabs flooding, a 21st tab's 1+1: run to done read from the engine`,
    anchor: 'the same run with nothing else running',
    anchorValue: median(idle),
    value,
    unit: 'ms',
    target: `<= ${TARGET_MS} ms`,
    met: value <= TARGET_MS,
  })
} finally {
  await rm(dataHome, { recursive: true, force: true })
}

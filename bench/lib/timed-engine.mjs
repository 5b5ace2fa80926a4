// An engine for the run benchmarks: started on its own data folder, it runs
// code with every run option at its default and times each run from writing
// its `run` line to reading its `done`.
import { spawn } from 'node:child_process'
import { createInterface } from 'node:readline'
import { RUN_OPTIONS } from '../../runner/lib/runs/options.mjs'
import { median, pause } from './timing.mjs'

const KERNEL = new URL('../../runner/kernel.mjs', import.meta.url).pathname
// Time for the next warm spare to start between two runs.
const PAUSE_MS = 400

/**
 * Answers `{ medianTime(code, rounds), stop() }`: the median time in ms of
 * `rounds` runs of `code`, after one run that warms up.
 */
export function startTimedEngine(dataHome) {
  const engine = spawn(process.execPath, [KERNEL], {
    env: { ...process.env, XDG_DATA_HOME: dataHome },
    stdio: ['pipe', 'pipe', 'inherit'],
  })
  const waiting = new Map()
  createInterface({ input: engine.stdout }).on('line', (line) => {
    const msg = JSON.parse(line)
    if (msg.ev === 'done') waiting.get(msg.runId)?.()
  })
  let runId = 0
  async function timedRun(code) {
    const id = ++runId
    const done = new Promise((resolve) => waiting.set(id, resolve))
    const started = performance.now()
    const msg = { op: 'run', tab: 'bench', runId: id, code, opts: RUN_OPTIONS, runtime: 'node', lang: 'en', env: {} }
    engine.stdin.write(JSON.stringify(msg) + '\n')
    await done
    return performance.now() - started
  }

  return {
    async medianTime(code, rounds) {
      await pause(PAUSE_MS)
      await timedRun(code)
      const times = []
      for (let i = 0; i < rounds; i++) {
        await pause(PAUSE_MS)
        times.push(await timedRun(code))
      }
      return median(times)
    },
    async stop() {
      engine.stdin.end()
      await new Promise((resolve) => engine.on('exit', resolve))
    },
  }
}

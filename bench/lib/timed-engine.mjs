// An engine for the run benchmarks: started on its own data folder, it runs
// code with every run option at its default and times each run from writing
// its `run` line to reading its `done`.
import { spawn } from 'node:child_process'
import { createLineSplitter } from '../../runner/lib/lines.mjs'
import { RUN_OPTIONS } from '../../runner/lib/runs/options.mjs'
import { median, pause } from './timing.mjs'

const KERNEL = new URL('../../runner/kernel.mjs', import.meta.url).pathname
// Time for the next warm spare to start between two runs.
const PAUSE_MS = 400

/**
 * Answers `{ timedRun(code, tab), settledRun(code, tab), prepare(code, tab),
 * medianTime(code, rounds), answered(), onLine(listener), stop() }`.
 */
export function startTimedEngine(dataHome) {
  const engine = spawn(process.execPath, [KERNEL], {
    env: { ...process.env, XDG_DATA_HOME: dataHome },
    stdio: ['pipe', 'pipe', 'inherit'],
  })
  const waiting = new Map()
  const listeners = new Set()
  const lines = createLineSplitter({
    onLine(line) {
      const msg = JSON.parse(line.toString('utf8'))
      for (const listener of listeners) listener(msg)
      if (msg.ev === 'done') waiting.get(msg.runId)?.()
      if (msg.ev === 'rpc') waiting.get(msg.ref)?.()
    },
  })
  engine.stdout.on('data', (chunk) => lines.write(chunk))
  let runId = 0
  const send = (msg) => engine.stdin.write(JSON.stringify(msg) + '\n')

  /** The time in ms from sending a run of `code` to its `done`. */
  async function timedRun(code, tab = 'bench') {
    const id = ++runId
    const done = new Promise((resolve) => waiting.set(id, resolve))
    const started = performance.now()
    send({ op: 'run', tab, runId: id, code, opts: RUN_OPTIONS, runtime: 'node', lang: 'en', env: {} })
    await done
    waiting.delete(id)
    return performance.now() - started
  }

  /** Has the engine make the code of a run of `code` ready, as the page does while edits pause. */
  function prepare(code, tab = 'bench') {
    send({ op: 'prepare', tab, code, opts: RUN_OPTIONS })
  }

  /** A run once the engine has had time to start its next spare. */
  async function settledRun(code, tab) {
    await pause(PAUSE_MS)
    return timedRun(code, tab)
  }

  return {
    timedRun,
    settledRun,
    prepare,
    /** The median time of `rounds` settled runs of `code`, after one run that warms up. */
    async medianTime(code, rounds) {
      await settledRun(code)
      const times = []
      for (let i = 0; i < rounds; i++) times.push(await settledRun(code))
      return median(times)
    },
    /** Settles once the engine has answered its first request, as the page's session loading. */
    async answered() {
      const ref = 'bench:1'
      const answer = new Promise((resolve) => waiting.set(ref, resolve))
      send({ op: 'rpc', ref, method: 'loadState', params: {} })
      await answer
    },
    /** Calls `listener(msg)` with every message the engine writes. */
    onLine(listener) {
      listeners.add(listener)
    },
    send,
    async stop() {
      engine.stdin.end()
      await new Promise((resolve) => engine.on('exit', resolve))
    },
  }
}

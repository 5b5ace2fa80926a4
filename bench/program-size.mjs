// How the cost of a run grows with the program: the median time from writing a
// `run` line to reading its `done`, for programs of 10, 100, 1,000 and 10,000
// top-level declarations, beside a cold `node` of the same file. Targets: each
// tenfold step costs at most about tenfold, and 10,000 declarations run in at
// most 1x a cold `node` of that file.
import { mkdtemp, rm, writeFile } from 'node:fs/promises'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { coldNodeTime } from './lib/timing.mjs'
import { startTimedEngine } from './lib/timed-engine.mjs'

const SIZES = [10, 100, 1000, 10000]
const ROUNDS = 9

function program(declarations) {
  const lines = []
  for (let i = 0; i < declarations; i++) lines.push(`const value${i} = ${i} * 2`)
  lines.push(`value${declarations - 1}`)
  return lines.join('\n') + '\n'
}

const dataHome = await mkdtemp(join(tmpdir(), 'tessik-bench-'))
try {
  const engine = startTimedEngine(dataHome)
  const rows = []
  for (const size of SIZES) {
    const code = program(size)
    const file = join(dataHome, `program-${size}.js`)
    await writeFile(file, code)
    rows.push({ size, run: await engine.medianTime(code, ROUNDS), node: coldNodeTime([file], ROUNDS) })
  }
  await engine.stop()
  let previous = null
  for (const { size, run, node } of rows) {
    const step = previous ? ` (${(run / previous).toFixed(1)}x the previous size)` : ''
    console.log(
      `${String(size).padStart(5)} declarations: run to done ${run.toFixed(1)} ms${step}, cold node of the file ${node.toFixed(1)} ms (${(run / node).toFixed(2)}x)`,
    )
    previous = run
  }
  console.log('targets: each tenfold step at most about tenfold; 10,000 declarations at most 1x cold node')
} finally {
  await rm(dataHome, { recursive: true, force: true })
}

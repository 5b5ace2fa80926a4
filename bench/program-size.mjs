// How the cost of a run grows with the program: the median time from writing a
// `run` line to reading its `done`, for programs of 10, 100, 1,000 and 10,000
// top-level declarations, beside a cold `node` of the same file. Targets: each
// tenfold step costs at most about tenfold, and 10,000 declarations run in at
// most 1x a cold `node` of that file.
import { spawn, spawnSync } from 'node:child_process'
import { mkdtemp, rm, writeFile } from 'node:fs/promises'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { createInterface } from 'node:readline'

const KERNEL = new URL('../runner/kernel.mjs', import.meta.url).pathname
const SIZES = [10, 100, 1000, 10000]
const ROUNDS = 9
// Time for the next warm spare to start between two runs.
const PAUSE_MS = 400
const OPTIONS = {
  expressionResults: true,
  showUndefined: false,
  loopProtection: true,
  magicComments: true,
  typescript: true,
  jsx: true,
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)]
const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms))

function program(declarations) {
  const lines = []
  for (let i = 0; i < declarations; i++) lines.push(`const value${i} = ${i} * 2`)
  lines.push(`value${declarations - 1}`)
  return lines.join('\n') + '\n'
}

function coldNode(file) {
  const times = []
  for (let i = 0; i < ROUNDS; i++) {
    const started = performance.now()
    spawnSync(process.execPath, [file])
    times.push(performance.now() - started)
  }
  return median(times)
}

function startEngine(dataHome) {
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
  return {
    async run(code) {
      const id = ++runId
      const done = new Promise((resolve) => waiting.set(id, resolve))
      const started = performance.now()
      engine.stdin.write(
        JSON.stringify({
          op: 'run',
          tab: 'bench',
          runId: id,
          code,
          opts: OPTIONS,
          runtime: 'node',
          lang: 'en',
          env: {},
        }) + '\n',
      )
      await done
      return performance.now() - started
    },
    async stop() {
      engine.stdin.end()
      await new Promise((resolve) => engine.on('exit', resolve))
    },
  }
}

const dataHome = await mkdtemp(join(tmpdir(), 'tessik-bench-'))
try {
  const engine = startEngine(dataHome)
  const rows = []
  for (const size of SIZES) {
    const code = program(size)
    const file = join(dataHome, `program-${size}.js`)
    await writeFile(file, code)
    await pause(PAUSE_MS)
    await engine.run(code)
    const times = []
    for (let i = 0; i < ROUNDS; i++) {
      await pause(PAUSE_MS)
      times.push(await engine.run(code))
    }
    rows.push({ size, run: median(times), node: coldNode(file) })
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

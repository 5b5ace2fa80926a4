// How long the engine takes to start, and to exit once its input ends with
// saves still queued. The host kills an engine 1 s after closing its input,
// so the exit must stay well below that.
import { spawn } from 'node:child_process'
import { mkdtemp, readFile, rm } from 'node:fs/promises'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { createLineSplitter } from '../runner/lib/lines.mjs'

const KERNEL = new URL('../runner/kernel.mjs', import.meta.url).pathname
const ROUNDS = 10
const EXIT_LIMIT_MS = 1000

async function round() {
  const dataHome = await mkdtemp(join(tmpdir(), 'tessik-bench-'))
  const started = performance.now()
  const child = spawn(process.execPath, [KERNEL], {
    env: { ...process.env, XDG_DATA_HOME: dataHome },
    stdio: ['pipe', 'pipe', 'inherit'],
  })
  const firstAnswer = new Promise((resolve) => {
    const lines = createLineSplitter({ onLine: () => resolve(undefined) })
    child.stdout.on('data', (chunk) => lines.write(chunk))
  })
  child.stdin.write('{"op":"rpc","ref":"1","method":"loadState","params":{}}\n')
  await firstAnswer
  const answered = performance.now()
  for (let i = 0; i < 50; i++) {
    child.stdin.write(
      JSON.stringify({
        op: 'rpc',
        ref: `s${i}`,
        method: 'saveState',
        params: { state: { version: 2, n: i, code: 'x'.repeat(20000) } },
      }) + '\n',
    )
  }
  const ending = performance.now()
  child.stdin.end()
  await new Promise((resolve) => child.on('exit', resolve))
  const exited = performance.now()
  const stored = JSON.parse(await readFile(join(dataHome, 'tessik', 'session.json'), 'utf8'))
  await rm(dataHome, { recursive: true, force: true })
  if (stored.n !== 49) throw new Error(`the last save was lost (stored ${stored.n})`)
  return { firstAnswer: answered - started, exit: exited - ending }
}

const results = []
for (let i = 0; i < ROUNDS; i++) results.push(await round())
const worst = (key) => Math.max(...results.map((r) => r[key]))
const median = (key) => results.map((r) => r[key]).sort((a, b) => a - b)[Math.floor(ROUNDS / 2)]
console.log(
  `engine start to first answer: median ${median('firstAnswer').toFixed(0)} ms, worst ${worst('firstAnswer').toFixed(0)} ms`,
)
console.log(
  `end of input to exit with 50 queued saves: median ${median('exit').toFixed(0)} ms, worst ${worst('exit').toFixed(0)} ms (limit ${EXIT_LIMIT_MS} ms)`,
)
if (worst('exit') >= EXIT_LIMIT_MS) process.exitCode = 1

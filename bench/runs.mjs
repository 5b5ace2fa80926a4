// How quickly a run answers: the median time from writing a `run` line to
// reading its `done`, for the welcome program and for a 400-line TSX file,
// beside the median start of a cold `node -e 0`. Target: the welcome
// program's run takes at most 0.3x a cold `node -e 0`. The welcome program
// waits 200 ms on a timer of its own, so its time without that wait is shown
// too.
import { spawn, spawnSync } from 'node:child_process'
import { mkdir, mkdtemp, readFile, rm, writeFile } from 'node:fs/promises'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { createInterface } from 'node:readline'

const KERNEL = new URL('../runner/kernel.mjs', import.meta.url).pathname
const WELCOME = await readFile(new URL('../runner/test/fixtures/welcome.js', import.meta.url), 'utf8')
const WELCOME_WAIT_MS = 200
const ROUNDS = 15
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

function tsxFile(components) {
  const lines = []
  for (let i = 0; i < components; i++) {
    lines.push(
      `type Props${i} = { label: string; count: number }`,
      `function Item${i}({ label, count }: Props${i}) {`,
      `  const doubled: number = count * 2`,
      `  return <li className="item">{label}: {doubled}</li>`,
      `}`,
    )
  }
  lines.push(
    `const items = [${Array.from({ length: components }, (_, i) => `Item${i}({ label: 'n', count: ${i} })`).join(', ')}]`,
    'items.length',
  )
  return lines.join('\n') + '\n'
}

async function fakeReact(dataHome) {
  const dir = join(dataHome, 'tessik', 'packages', 'node_modules', 'react')
  await mkdir(dir, { recursive: true })
  await writeFile(
    join(dir, 'package.json'),
    JSON.stringify({ name: 'react', version: '0.0.0', exports: { './jsx-runtime': './jsx-runtime.js' } }),
  )
  await writeFile(join(dir, 'jsx-runtime.js'), 'exports.jsx = exports.jsxs = (type, props) => ({ type, props })\n')
}

function coldNode() {
  const times = []
  for (let i = 0; i < ROUNDS; i++) {
    const started = performance.now()
    spawnSync(process.execPath, ['-e', '0'])
    times.push(performance.now() - started)
  }
  return median(times)
}

async function runTimes(code) {
  const dataHome = await mkdtemp(join(tmpdir(), 'tessik-bench-'))
  await fakeReact(dataHome)
  const engine = spawn(process.execPath, [KERNEL], {
    env: { ...process.env, XDG_DATA_HOME: dataHome },
    stdio: ['pipe', 'pipe', 'inherit'],
  })
  const waiting = new Map()
  createInterface({ input: engine.stdout }).on('line', (line) => {
    const msg = JSON.parse(line)
    if (msg.ev === 'done') waiting.get(msg.runId)?.()
  })
  const run = async (runId) => {
    const done = new Promise((resolve) => waiting.set(runId, resolve))
    const started = performance.now()
    engine.stdin.write(
      JSON.stringify({ op: 'run', tab: 'bench', runId, code, opts: OPTIONS, runtime: 'node', lang: 'en', env: {} }) +
        '\n',
    )
    await done
    return performance.now() - started
  }
  await pause(PAUSE_MS)
  await run(0)
  const times = []
  for (let i = 1; i <= ROUNDS; i++) {
    await pause(PAUSE_MS)
    times.push(await run(i))
  }
  engine.stdin.end()
  await new Promise((resolve) => engine.on('exit', resolve))
  await rm(dataHome, { recursive: true, force: true })
  return median(times)
}

const cold = coldNode()
const welcome = await runTimes(WELCOME)
const tsx = await runTimes(tsxFile(80))
const ownWork = welcome - WELCOME_WAIT_MS
console.log(`cold node -e 0: median ${cold.toFixed(1)} ms`)
console.log(`welcome program, run to done: median ${welcome.toFixed(1)} ms (${(welcome / cold).toFixed(2)}x cold node)`)
console.log(
  `welcome program without its own ${WELCOME_WAIT_MS} ms wait: ${ownWork.toFixed(1)} ms (${(ownWork / cold).toFixed(2)}x cold node, target 0.3x)`,
)
console.log(`400-line TSX file, run to done: median ${tsx.toFixed(1)} ms (${(tsx / cold).toFixed(2)}x cold node)`)

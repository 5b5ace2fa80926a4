// How quickly a run answers: the median time from writing a `run` line to
// reading its `done`, for the welcome program and for a 400-line TSX file,
// beside the median start of a cold `node -e 0`. Target: the welcome
// program's run takes at most 0.3x a cold `node -e 0`. The welcome program
// waits 200 ms on a timer of its own, so its time without that wait is shown
// too.
import { mkdir, mkdtemp, readFile, rm, writeFile } from 'node:fs/promises'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { coldNodeTime } from './lib/timing.mjs'
import { startTimedEngine } from './lib/timed-engine.mjs'

const WELCOME = await readFile(new URL('../runner/test/fixtures/welcome.js', import.meta.url), 'utf8')
const WELCOME_WAIT_MS = 200
const ROUNDS = 15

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

async function runTimes(code) {
  const dataHome = await mkdtemp(join(tmpdir(), 'tessik-bench-'))
  await fakeReact(dataHome)
  const engine = startTimedEngine(dataHome)
  const time = await engine.medianTime(code, ROUNDS)
  await engine.stop()
  await rm(dataHome, { recursive: true, force: true })
  return time
}

const cold = coldNodeTime(['-e', '0'], ROUNDS)
const welcome = await runTimes(WELCOME)
const tsx = await runTimes(tsxFile(80))
const ownWork = welcome - WELCOME_WAIT_MS
console.log(`cold node -e 0: median ${cold.toFixed(1)} ms`)
console.log(`welcome program, run to done: median ${welcome.toFixed(1)} ms (${(welcome / cold).toFixed(2)}x cold node)`)
console.log(
  `welcome program without its own ${WELCOME_WAIT_MS} ms wait: ${ownWork.toFixed(1)} ms (${(ownWork / cold).toFixed(2)}x cold node, target 0.3x)`,
)
console.log(`400-line TSX file, run to done: median ${tsx.toFixed(1)} ms (${(tsx / cold).toFixed(2)}x cold node)`)

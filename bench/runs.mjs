// How quickly a run answers, from writing its `run` line to reading its
// `done`, beside the median start of a cold `node -e 0` measured in the same
// run: the welcome program (less the 200 ms it waits on a timer of its own),
// a 400-line TSX file, and `1+1`, once with a spare ready and once back to
// back, each run 25 ms after the last one's done: faster than a spare process
// starts, as a run every few keystrokes comes.
import { mkdir, mkdtemp, readFile, rm, writeFile } from 'node:fs/promises'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { report } from './lib/report.mjs'
import { coldNodeTime, pause } from './lib/timing.mjs'
import { startTimedEngine } from './lib/timed-engine.mjs'

const WELCOME = await readFile(new URL('../runner/test/fixtures/welcome.js', import.meta.url), 'utf8')
const WELCOME_WAIT_MS = 200
const ROUNDS = 15
const BACK_TO_BACK_RUNS = 30
const BACK_TO_BACK_PAUSE_MS = 25
const QUICK_RUN_MS = 15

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

/** The slowest of runs of `1+1` that each start a moment after the last one's done. */
async function slowestBackToBack(engine) {
  let slowest = 0
  for (let i = 0; i < BACK_TO_BACK_RUNS; i++) {
    await pause(BACK_TO_BACK_PAUSE_MS)
    slowest = Math.max(slowest, await engine.timedRun('1+1'))
  }
  return slowest
}

const dataHome = await mkdtemp(join(tmpdir(), 'tessik-bench-'))
try {
  await fakeReact(dataHome)
  const engine = startTimedEngine(dataHome)
  const cold = coldNodeTime(['-e', '0'], ROUNDS)
  const welcome = (await engine.medianTime(WELCOME, ROUNDS)) - WELCOME_WAIT_MS
  const tsx = await engine.medianTime(tsxFile(80), ROUNDS)
  const quick = await engine.medianTime('1+1', ROUNDS)
  // The first runs of a burst may find the pool as small as it is when idle.
  await slowestBackToBack(engine)
  const backToBack = await slowestBackToBack(engine)
  await engine.stop()
  const anchor = 'cold node -e 0'
  const rows = [
    ['welcome program, run to done, less its own 200 ms wait', welcome, '<= 0.3x anchor', welcome <= 0.3 * cold],
    ['400-line TSX file, run to done', tsx, '<= 1.0x anchor', tsx <= cold],
    ['1+1 with a spare ready, run to done', quick, `<= ${QUICK_RUN_MS} ms`, quick <= QUICK_RUN_MS],
    [
      `1+1 runs back to back, ${BACK_TO_BACK_PAUSE_MS} ms apart: the slowest of ${BACK_TO_BACK_RUNS}`,
      backToBack,
      `<= ${QUICK_RUN_MS} ms`,
      backToBack <= QUICK_RUN_MS,
    ],
  ]
  for (const [measure, value, target, met] of rows) {
    report({ measure, anchor, anchorValue: cold, value, unit: 'ms', target, met })
  }
} finally {
  await rm(dataHome, { recursive: true, force: true })
}

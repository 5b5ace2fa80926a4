// How the cost of a run grows with the program: the time from writing a `run`
// line to reading its `done`, for programs of 1,000, 10,000 and 30,000
// top-level declarations, beside a cold `node` of the same file, the two
// taken in turns so that both meet the same load. Each run follows an edit
// of one line in the middle of the program, as runs come while a user edits
// it: the engine may reuse what it made of the lines around the edit, never
// the whole of its last run. What a run costs with nothing to reuse (a
// tab's first run) is shown too, for the largest size. Also the first run
// of 10,000 declarations in an engine just started: sent once the engine
// has answered its first request and a second has passed since its start,
// as the window's page takes about that long to start and load its session.
// A window that opens runs its tabs' code again, which the engine before it
// ran last; a program that no engine ran before is shown too.
// Targets: each size after an edit at most 1.0x the cold `node`; the first
// run in a new engine at most 1.2x.
import { spawnSync } from 'node:child_process'
import { mkdtemp, rm, writeFile } from 'node:fs/promises'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { report } from './lib/report.mjs'
import { median, pause } from './lib/timing.mjs'
import { startTimedEngine } from './lib/timed-engine.mjs'

const SIZES = [1000, 10000, 30000]
const FIRST_RUN_SIZE = 10000
const WHOLE_WAY_SIZE = 30000
const ROUNDS = 9
const NEW_ENGINES = 7
// About the time from the program's start to its page's first run.
const PAGE_START_MS = 1000

/** The program of `declarations` lines, its middle line as the `edit`th edit left it. */
function program(declarations, edit = 0) {
  const lines = []
  for (let i = 0; i < declarations; i++) lines.push(`const value${i} = ${i} * 2`)
  const middle = declarations >> 1
  lines[middle] = `const value${middle} = ${edit} * 3`
  lines.push(`value${declarations - 1}`)
  return lines.join('\n') + '\n'
}

function coldNode(file) {
  const started = performance.now()
  spawnSync(process.execPath, [file])
  return performance.now() - started
}

async function programFile(dataHome, code) {
  const file = join(dataHome, 'program.mjs')
  await writeFile(file, code)
  return file
}

/**
 * Median times of runs in one engine, each after an edit, of the same code
 * as a new tab's first run (for one size), and of cold `node`, taken in turns.
 */
async function warmRuns(dataHome, size) {
  const engine = startTimedEngine(dataHome)
  await engine.settledRun(program(size))
  const runs = []
  const firstInTab = []
  const nodes = []
  for (let i = 1; i <= ROUNDS; i++) {
    const code = program(size, i)
    runs.push(await engine.settledRun(code))
    if (size === WHOLE_WAY_SIZE) firstInTab.push(await engine.settledRun(code, `new tab ${i}`))
    nodes.push(coldNode(await programFile(dataHome, code)))
  }
  await engine.stop()
  return { run: median(runs), firstInTab: median(firstInTab), node: median(nodes) }
}

/** One run of `code` in an engine of its own, as in a window's session that ended. */
async function ranBefore(dataHome, code) {
  const engine = startTimedEngine(dataHome)
  await engine.timedRun(code)
  await engine.stop()
}

/**
 * Median times of the first run in new engines, of `codeOf(i)` in the ith,
 * and of cold `node` of the same code, taken in turns.
 */
async function firstRuns(dataHome, codeOf) {
  const runs = []
  const nodes = []
  for (let i = 0; i < NEW_ENGINES; i++) {
    const code = codeOf(i)
    const file = await programFile(dataHome, code)
    const started = performance.now()
    const engine = startTimedEngine(dataHome)
    await engine.answered()
    await pause(started + PAGE_START_MS - performance.now())
    runs.push(await engine.timedRun(code))
    await engine.stop()
    nodes.push(coldNode(file))
  }
  return { run: median(runs), node: median(nodes) }
}

const dataHome = await mkdtemp(join(tmpdir(), 'tessik-bench-'))
try {
  for (const size of SIZES) {
    const { run, firstInTab, node } = await warmRuns(dataHome, size)
    report({
      measure: `${size.toLocaleString('en')} top-level declarations, run to done after a one-line edit`,
      anchor: 'cold node of the same file',
      anchorValue: node,
      value: run,
      unit: 'ms',
      target: '<= 1.0x anchor',
      met: run <= node,
    })
    if (size !== WHOLE_WAY_SIZE) continue
    report({
      measure: `${size.toLocaleString('en')} top-level declarations, a tab's first run: nothing to reuse`,
      anchor: 'cold node of the same file',
      anchorValue: node,
      value: firstInTab,
      unit: 'ms',
      target: 'none: shown beside the run after an edit',
      met: true,
    })
  }
  const ran = program(FIRST_RUN_SIZE)
  await ranBefore(dataHome, ran)
  const again = await firstRuns(dataHome, () => ran)
  report({
    measure: `first run of ${FIRST_RUN_SIZE.toLocaleString('en')} declarations in a new engine, run by the engine before`,
    anchor: 'cold node of the same file',
    anchorValue: again.node,
    value: again.run,
    unit: 'ms',
    target: '<= 1.2x anchor',
    met: again.run <= 1.2 * again.node,
  })
  // Each a program of its own, by its middle line.
  const unseen = await firstRuns(dataHome, (i) => program(FIRST_RUN_SIZE, ROUNDS + 1 + i))
  report({
    measure: `first run of ${FIRST_RUN_SIZE.toLocaleString('en')} declarations in a new engine, never run before`,
    anchor: 'cold node of the same file',
    anchorValue: unseen.node,
    value: unseen.run,
    unit: 'ms',
    target: 'none: shown beside the first run of a program run before',
    met: true,
  })
} finally {
  await rm(dataHome, { recursive: true, force: true })
}

// The engine against what a careless or hostile user does: killed at random
// moments, fed a thousand malformed lines, and given runs that garble their
// channel, flood it and fill the process table. Whatever happens, no session
// is lost, nothing of a run outlives it, and every other tab's run completes.
// Anything that could harm the machine runs under a process limit.
import { test } from 'node:test'
import assert from 'node:assert/strict'
import { readFileSync } from 'node:fs'
import { chown, mkdir, readdir } from 'node:fs/promises'
import { join } from 'node:path'
import { kernelModes, makeDataHome, startEngine } from '../test/engine-process.mjs'
import {
  eventsOf,
  eventually,
  isAlive,
  processesOfUser,
  processesRunning,
  runProcessesOf,
  startRun,
} from '../test/run-driver.mjs'
import { malformedLines } from './malformed-lines.mjs'
import { snapshot } from '../test/session-snapshot.mjs'

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms))

/** A random source that gives the same sequence on every machine. */
function seeded(seed) {
  let state = seed >>> 0
  return () => {
    state = (Math.imul(state ^ (state >>> 15), 0x2c1b3c6d) + 0x6d2b79f5) >>> 0
    return state / 2 ** 32
  }
}

const modes = await kernelModes()

/** Ends the marked processes a failing case may have left. */
function endMarked(marks) {
  for (const pid of marks.flatMap(processesRunning)) process.kill(pid, 'SIGKILL')
}

test('an engine killed at random moments of runs and saves loses no session and leaves nothing behind', async (t) => {
  for (const mode of modes) await t.test(mode.name, { skip: mode.skip }, (t) => killedAtRandom(t, mode.prefix))
})

/** A process's state and parent from /proc, to say why it did not end. */
function processState(pid) {
  try {
    const stat = readFileSync(`/proc/${pid}/stat`, 'utf8')
    const [state, parent] = stat.slice(stat.lastIndexOf(')') + 2).split(' ')
    return `${pid} state ${state} parent ${parent}`
  } catch {
    return `${pid} gone`
  }
}

/** A process and its ancestors, each with its state, parent and program. */
function ancestry(pid) {
  const chain = []
  for (let at = pid; at > 1 && chain.length < 10;) {
    const state = processState(at)
    let program = ''
    try {
      program = readFileSync(`/proc/${at}/cmdline`, 'utf8').split('\0')[0]
    } catch {
      // Gone meanwhile: its state says so.
    }
    chain.push(`${state} ${program}`)
    at = Number(state.split(' ')[4])
  }
  return chain
}

async function killedAtRandom(t, prefix) {
  const random = seeded(21)
  const dataHome = await makeDataHome()
  const dataDir = join(dataHome, 'tessik')
  const sleepers = []
  t.after(() => endMarked(sleepers))
  let saved = 0
  let written = 0
  for (let round = 0; round < 25; round++) {
    const engine = await startEngine({ dataHome, prefix })
    t.after(() => engine.child.kill('SIGKILL'))
    const loaded = await engine.call('loadState')
    // The last save answered is there, or one sent after it.
    const stored = loaded?.settings.fontSize ?? 0
    assert.ok(stored >= saved && stored <= written, `round ${round}: ${stored} stored, ${saved} saved`)
    if (loaded) assert.deepEqual(loaded, snapshot(stored))
    const leftovers = (await readdir(dataDir)).filter((name) => name.endsWith('.tmp') || name.includes('.broken-'))
    assert.deepEqual(leftovers, [], `round ${round}`)

    const marker = `${3000 + round}.${process.pid}`
    sleepers.push(['sleep', marker])
    startRun(
      engine,
      `require('node:child_process').spawn('sleep', ['${marker}'], { stdio: 'ignore', detached: true }).unref()\nsetInterval(() => console.log(Date.now()), 3)`,
      { tab: 'flood' },
    )
    startRun(engine, 'while (true) {}', { tab: 'busy', opts: { loopProtection: false } })
    const saving = setInterval(() => {
      const n = ++written
      engine.call('saveState', { state: snapshot(n) }).then(
        () => {
          saved = Math.max(saved, n)
        },
        () => {},
      )
    }, 2)
    await sleep(100 + random() * 400)
    const runs = runProcessesOf(engine)
    engine.child.kill('SIGKILL')
    clearInterval(saving)
    await engine.exited
    await eventually(() => runs.every((pid) => !isAlive(pid)), 10_000).catch(() => {
      throw new Error(`round ${round}: run processes left: ${runs.filter(isAlive).map(processState).join('; ')}`)
    })
  }
  for (const args of sleepers) {
    await eventually(() => processesRunning(args).length === 0, 10_000).catch(() => {
      const chains = processesRunning(args).map((pid) => ancestry(pid).join(' < '))
      throw new Error(`${args.join(' ')} outlived its run: ${chains.join('; ')}`)
    })
  }
  const last = await startEngine({ dataHome, prefix })
  t.after(() => last.end())
  assert.ok((await last.call('loadState')).settings.fontSize >= saved)
  const kept = (await readdir(dataDir)).filter((name) => name !== 'compile-cache')
  assert.deepEqual(kept.sort(), ['log', 'session.json'])
}

test('a thousand malformed lines: no crash, and every line that can be answered is, once', async (t) => {
  const engine = await startEngine()
  t.after(() => engine.end())
  const lines = malformedLines(seeded(7), 1000)
  for (const { line } of lines) engine.send(line)
  engine.send({ op: 'rpc', ref: 'last', method: 'readLog', params: {} })
  await engine.next((msg) => msg.ref === 'last')
  const expected = lines.flatMap(({ answers }) => answers)
  await eventually(() => expected.every((key) => engine.lines.some((line) => answerKey(line) === key)), 30_000).catch(
    () => {},
  )
  const got = engine.lines.map(answerKey).filter((key) => key !== null && key !== 'rpc:last')
  assert.deepEqual(got.sort(), expected.sort())
  assert.equal(engine.child.exitCode, null)
})

/** What an output line answers: an rpc's ref, an expansion's ref, or a run's end; null for other events. */
function answerKey(line) {
  const msg = JSON.parse(line)
  if (msg.ev === 'rpc') return `rpc:${msg.ref}`
  if (msg.ev === 'expanded') return `expanded:${msg.ref}`
  if (msg.ev === 'done') return `done:${msg.tab}:${msg.runId}`
  return null
}

/**
 * Starts the engine under a process limit as `uid`, an unused user of its own,
 * when this runs as root (whose limits the kernel does not apply), else
 * nothing: the limit would count every process of the user.
 */
async function boundedEngine(kernelPrefix, uid) {
  if (process.getuid() !== 0) return null
  const dataHome = await makeDataHome()
  await mkdir(join(dataHome, 'tessik'), { recursive: true })
  for (const path of [dataHome, join(dataHome, 'tessik')]) await chown(path, uid, uid)
  const prefix = [
    ...kernelPrefix,
    'setpriv',
    `--reuid=${uid}`,
    `--regid=${uid}`,
    '--clear-groups',
    'prlimit',
    '--nproc=250:250',
    '--core=0',
    '--',
  ]
  return startEngine({ dataHome, prefix, env: { HOME: dataHome } })
}

test('runs that garble their channel, flood it or fill the process table end alone', async (t) => {
  // Each case as a user of its own: the one before may leave its process
  // table to be emptied after it.
  for (const [index, mode] of modes.entries()) {
    const uid = 60000 + (process.pid % 2500) * modes.length + index
    await t.test(mode.name, { skip: mode.skip }, (t) => hostileRuns(t, mode.prefix, uid))
  }
})

async function hostileRuns(t, kernelPrefix, uid) {
  const engine = await boundedEngine(kernelPrefix, uid)
  if (!engine) return t.skip('the process limit needs root to run the engine as a user of its own')
  t.after(() => engine.end())
  const hostile = [
    ['garbles its channel', 'require(\'node:fs\').writeSync(102, \'{"t":"entry"\\n\')\nawait new Promise(() => {})'],
    ['writes to descriptor 3', "require('node:fs').writeSync(3, 'x\\n')\nawait new Promise(() => {})"],
    ['floods its output', 'for (let i = 0; ; i++) console.log(i, "x".repeat(100))'],
    [
      'floods its channel',
      "const fs = require('node:fs')\nfor (;;) fs.writeSync(102, JSON.stringify({ t: 'entry', line: 1, kind: 'log', text: 'y'.repeat(1e5) }) + '\\n')",
    ],
    [
      'fills the process table',
      "require('node:child_process').spawn('sh', ['-c', 'while :; do sleep 100 & done'], { stdio: 'ignore' })\nawait new Promise((done) => setTimeout(done, 3000))",
    ],
  ]
  for (const [name, code] of hostile) {
    const other = startRun(
      engine,
      'let n = 0\nawait new Promise((done) => { const t = setInterval(() => { if (++n === 20) { clearInterval(t); done() } }, 100) })\nn',
      { tab: 'other' },
    )
    await sleep(100)
    const run = startRun(engine, code, { tab: 'hostile', opts: { loopProtection: false } })
    const events = await Promise.race([run.done, sleep(6000).then(() => null)])
    if (events === null) engine.send({ op: 'stop', tab: 'hostile' })
    assert.equal(eventsOf(engine, run.runId).filter((e) => e.ev === 'done').length <= 1, true, name)
    const otherEvents = await other.done
    assert.deepEqual(
      otherEvents.filter((e) => e.ev === 'entry').map((e) => [e.line, e.values?.[0].v ?? e.text]),
      [[3, '20']],
      name,
    )
    engine.send({ op: 'stop', tab: 'hostile' })
    await eventually(() => eventsOf(engine, run.runId).some((e) => e.ev === 'done'), 10_000)
  }
  // Once the hostile tab stopped, its processes are gone and runs start
  // again; one in a spare that could not start while the table was full
  // starts again in another, and is meanwhile unresponsive.
  await sleep(500)
  const after = await startRun(engine, '6 * 7', { tab: 'after' }).done
  assert.deepEqual(
    after.filter((e) => e.ev === 'entry' || e.ev === 'done').map((e) => e.values?.[0].v ?? e.ev),
    ['42', 'done'],
  )
  assert.equal(engine.child.exitCode, null)
  // Nothing of the runs outlives the engine.
  await engine.end()
  await eventually(() => processesOfUser(uid).length === 0, 10_000).catch(() => {
    throw new Error(
      `left running: ${processesOfUser(uid)
        .map((pid) => ancestry(pid).join(' < '))
        .join('; ')}`,
    )
  })
}

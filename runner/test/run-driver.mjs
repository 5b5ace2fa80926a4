// Runs code in a real engine and collects the run's events.
import assert from 'node:assert/strict'
import { execFileSync } from 'node:child_process'
import { readFileSync, readdirSync } from 'node:fs'
import { RUN_OPTIONS } from '../lib/runs/options.mjs'

let nextRunId = 1

/** Every event of one run received so far, in order. */
export function eventsOf(engine, runId) {
  return engine.lines.map((line) => JSON.parse(line)).filter((msg) => msg.runId === runId)
}

/** Sends a run; answers `{ runId, done }`, `done` resolving with every event of the run up to `done`. */
export function startRun(engine, code, { tab = 'tab-1', opts = {}, cwd, env = {}, file, title } = {}) {
  const runId = nextRunId++
  const done = engine.next((msg) => msg.runId === runId && msg.ev === 'done').then(() => eventsOf(engine, runId))
  const options = { ...RUN_OPTIONS, ...opts }
  engine.send({ op: 'run', tab, runId, code, opts: options, runtime: 'node', lang: 'en', cwd, env, file, title })
  return { runId, done }
}

/** Runs code to its end; answers its entries. */
export async function runToEnd(engine, code, settings) {
  const events = await startRun(engine, code, settings).done
  return events.filter((e) => e.ev === 'entry')
}

/** A run in another tab that lives through a hostile one and must still end whole. */
export function bystander(engine) {
  return startRun(
    engine,
    'let n = 0\nawait new Promise((done) => { const t = setInterval(() => { if (++n === 8) { clearInterval(t); done() } }, 100) })\nn',
    { tab: 'bystander' },
  )
}

/** The bystander's run completed, and the engine still answers requests and runs. */
export async function assertEngineServes(engine, bystanderRun) {
  const entries = (await bystanderRun.done).filter((e) => e.ev === 'entry')
  assert.deepEqual(
    entries.map((e) => [e.line, e.kind, e.values?.[0].v ?? e.text]),
    [[3, 'result', '8']],
  )
  assert.equal((await engine.call('readLog')).cut, false)
  assert.deepEqual(
    (await runToEnd(engine, '6 * 7')).map((e) => e.values[0].v),
    ['42'],
  )
}

/** The plain value of a scalar tree, for comparisons. */
export function plain(node) {
  if (!node) return node
  if (node.t === 'node')
    return node.items.map((item) => (item.k !== undefined ? [item.k, plain(item.v)] : plain(item.v)))
  return node.v
}

/** Process ids of the children of a process. */
export function childrenOf(pid) {
  try {
    return execFileSync('ps', ['-o', 'pid=', '--ppid', String(pid)], { encoding: 'utf8' })
      .split('\n')
      .map((s) => Number(s.trim()))
      .filter(Boolean)
  } catch {
    return []
  }
}

function readProc(pid, file) {
  try {
    return readFileSync(`/proc/${pid}/${file}`, 'utf8')
  } catch {
    return ''
  }
}

function processIds() {
  return readdirSync('/proc')
    .filter((name) => /^\d+$/.test(name))
    .map(Number)
}

/** Process ids of everything started under a process, at any depth. */
export function descendantsOf(pid) {
  const children = new Map()
  for (const id of processIds()) {
    const stat = readProc(id, 'stat')
    const parent = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1])
    children.set(parent, [...(children.get(parent) ?? []), id])
  }
  const found = []
  for (let queue = [pid]; queue.length > 0;) {
    const next = children.get(queue.shift()) ?? []
    found.push(...next)
    queue.push(...next)
  }
  return found
}

/**
 * The engine's run processes as the host sees them: the Node.js processes,
 * not the programs that isolate them. Code in a run sees other ids, those of
 * its own PID namespace.
 */
export function runProcessesOf(engine) {
  return descendantsOf(engine.child.pid).filter((pid) => {
    const [program, ...args] = readProc(pid, 'cmdline').split('\0')
    return program.endsWith('node') && args.some((arg) => arg.endsWith('/child/main.mjs'))
  })
}

/** Ids of the processes of the user `uid` that have not ended. */
export function processesOfUser(uid) {
  return processIds().filter(
    (pid) => readProc(pid, 'status').match(/^Uid:\s+(\d+)/m)?.[1] === String(uid) && isAlive(pid),
  )
}

/** Ids of the processes whose arguments are exactly `args`. */
export function processesRunning(args) {
  const wanted = args.join('\0') + '\0'
  return processIds().filter((pid) => readProc(pid, 'cmdline') === wanted && isAlive(pid))
}

/**
 * True while the process runs. A zombie has ended: processes orphaned by a
 * killed engine belong to init, which may take seconds to reap them.
 */
export function isAlive(pid) {
  try {
    const stat = readFileSync(`/proc/${pid}/stat`, 'utf8')
    // The state follows the command name, which is in parentheses and may hold any character.
    const state = stat[stat.lastIndexOf(')') + 2]
    return state !== 'Z' && state !== 'X'
  } catch {
    return false
  }
}

/** Waits until `check()` is true, polling; fails after `ms`. */
export async function eventually(check, ms = 5000) {
  const until = Date.now() + ms
  while (!check()) {
    if (Date.now() > until) throw new Error('condition not reached in time')
    await new Promise((resolve) => setTimeout(resolve, 20))
  }
}

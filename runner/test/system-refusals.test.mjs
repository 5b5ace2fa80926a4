import { test } from 'node:test'
import assert from 'node:assert/strict'
import { connect } from 'node:net'
import { startEngine } from './engine-process.mjs'
import { eventually, isAlive, startRun } from './run-driver.mjs'
import { createSpares, killRunProcess, startRunProcess } from '../lib/runs/spare.mjs'
import { startNodeRun } from '../lib/runs/node-run.mjs'

const JOB = { code: '1', opts: {}, cwd: null, env: {}, packagesDir: '/nowhere' }
const tick = (ms = 50) => new Promise((resolve) => setTimeout(resolve, ms))

/**
 * Runs a job on whatever `take()` gives (`{ child, ready }`), with `options`
 * of the run; answers the run's events once it is done.
 */
async function runOn(take, options = {}) {
  const events = []
  const log = { write: () => {} }
  try {
    startNodeRun({ job: JOB, ...take(), ...options, tab: 't', runId: 1, emit: (msg) => events.push(msg), log })
  } catch (error) {
    return [{ ev: 'thrown', text: error.message }]
  }
  await eventually(() => events.some((e) => e.ev === 'done'))
  await tick()
  return events
}

test('a run process the system refuses ends its run with one error and one done', async () => {
  // A missing program stands for any refusal the system reports after the
  // call (EAGAIN with a full process table, EMFILE): the same 'error' event.
  const launch = () => startRunProcess(['/nonexistent/wrapper'])
  for (const [name, wait] of [
    ['the spare is refused while it waits', 50],
    ['the refusal arrives while the run listens', 0],
  ]) {
    const spares = createSpares(launch)
    spares.warm()
    if (wait) await tick(wait)
    const events = await runOn(() => spares.take())
    assert.deepEqual(
      events.map((e) => [e.ev, e.kind]),
      [
        ['entry', 'error'],
        ['done', undefined],
      ],
      name,
    )
    assert.match(events[0].text, /^Error: the run’s process could not start: spawn \/nonexistent\/wrapper ENOENT/)
    assert.equal(events[0].msg.id, 'eRunNoStart')
    spares.shutdown()
  }
  // A launch that throws reaches the caller, which answers the run itself.
  let calls = 0
  const spares = createSpares(() => {
    calls++
    throw new Error('E2BIG')
  })
  spares.warm()
  assert.throws(() => spares.take(), /E2BIG/)
  assert.equal(calls, 2, 'the warm spare and the run')
})

test('a run process that never says it is ready is ended, and the run starts once more in another', async (t) => {
  // Node.js that cannot make its platform's threads waits for them without a word.
  const silent = () => ({ child: startRunProcess(['sh', '-c', 'exec sleep 60']), ready: false })
  const cases = [
    { name: 'another that starts', next: () => ({ child: startRunProcess([]), ready: false }), shown: ['ran'] },
    { name: 'another that does not start', next: silent, shown: ['eRunNoReady'] },
    { name: 'no other', next: undefined, shown: ['eRunNoReady'] },
  ]
  for (const { name, next, shown } of cases) {
    const started = []
    t.after(() => started.forEach(killRunProcess))
    const keep = (take) => () => {
      const taken = take()
      started.push(taken.child)
      return taken
    }
    const job = { ...JOB, code: "process.stdout.write('ran\\n')" }
    const events = await runOn(keep(silent), { job, startLimitMs: 300, nextProcess: next && keep(next) })
    assert.deepEqual(
      events.map((e) => e.msg?.id ?? e.text ?? e.ev),
      [...shown, 'done'],
      name,
    )
    if (shown[0] === 'eRunNoReady') assert.equal(events[0].text, 'Error: the run’s process did not start within 0.3 s.')
    // The process left is ended; the run's own would be by the next run.
    await eventually(() => !isAlive(started[0].pid))
  }
})

test('with no descriptor left, the engine refuses connections and runs, and goes on', async (t) => {
  // Thirty descriptors are the engine's own: about eighty are left for connections and runs.
  const engine = await startEngine({ prefix: ['prlimit', '--nofile=110:110', '--'] })
  t.after(() => engine.end())
  engine.send({ op: 'run', tab: 'web', runId: 1000, code: '1', opts: {}, runtime: 'browser', lang: 'en', env: {} })
  const { url } = await engine.next((msg) => msg.ev === 'page')
  const sockets = []
  t.after(() => sockets.forEach((socket) => socket.destroy()))
  for (let i = 0; i < 200; i++) {
    const socket = connect(Number(new URL(url).port), '127.0.0.1')
    socket.on('error', () => {})
    sockets.push(socket)
  }
  await tick(500)
  // The first run takes the spare that waits; the next spare, and so the
  // second run's own process, cannot be made.
  for (const tab of ['on the spare', 'starved']) {
    const events = await startRun(engine, '6 * 7', { tab }).done
    assert.equal(events.filter((e) => e.ev === 'done').length, 1, tab)
    if (tab === 'starved') assert.match(events[0].text, /could not start: spawn .* EMFILE/)
  }
  assert.equal(engine.child.exitCode, null)

  sockets.forEach((socket) => socket.destroy())
  await tick(500)
  const events = await startRun(engine, '6 * 7', { tab: 'after' }).done
  assert.deepEqual(
    events.map((e) => e.values?.[0].v ?? e.ev),
    ['42', 'done'],
  )
  const { status } = await fetch(url)
  assert.equal(status, 200)
})

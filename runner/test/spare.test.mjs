import { test } from 'node:test'
import assert from 'node:assert/strict'
import { EventEmitter } from 'node:events'
import { CHANNEL_FDS } from '../lib/runs/channel.mjs'
import { createSpares } from '../lib/runs/spare.mjs'

/** A stand-in run process that says it is ready when told. */
function fakeProcess(name) {
  const child = Object.assign(new EventEmitter(), { name, stdio: [] })
  for (const fd of [1, 2, CHANNEL_FDS.fromRun]) child.stdio[fd] = new EventEmitter()
  child.ready = () => child.stdio[CHANNEL_FDS.fromRun].emit('data', Buffer.from('{"t":"ready"}\n'))
  return child
}

/** A `launch` of stand-ins named A, B, C…, each kept in `launched`. */
function fakeLauncher() {
  const launched = []
  const launch = () => {
    const child = fakeProcess(String.fromCharCode(65 + launched.length))
    launched.push(child)
    return child
  }
  return { launch, launched }
}

test('runs take the oldest ready spare, and the pool keeps pace with runs that come faster than spares start', async () => {
  const { launch, launched } = fakeLauncher()
  let clock = 0
  const spares = createSpares(launch, { max: 3, shrinkAfterMs: 200, now: () => clock })
  const names = () => launched.map((child) => child.name).join('')
  spares.warm()
  assert.equal(names(), 'A')

  // The first run takes the spare even before it is ready, and one spare
  // starts in its place: one run tells nothing of the pace.
  assert.equal(spares.take().child.name, 'A')
  spares.warm()
  assert.equal(names(), 'AB')

  // B takes 60 ms to start; a run 500 ms later needs no more than one spare.
  clock = 60
  launched[1].ready()
  clock = 500
  assert.equal(spares.take().child.name, 'B')
  spares.warm()
  assert.equal(names(), 'ABC')

  // Runs 25 ms apart need three spares under way: the pool grows at once.
  clock = 525
  assert.equal(spares.take().child.name, 'C')
  spares.warm()
  assert.equal(names(), 'ABCDEF')

  // The ready spare goes first, whatever its place.
  launched[4].ready()
  clock = 600
  assert.equal(spares.take().child.name, 'E')
  spares.warm()
  assert.equal(names(), 'ABCDEFG')

  // Once no run has come fast for a while, one spare is kept, the oldest.
  await new Promise((resolve) => setTimeout(resolve, 400))
  clock = 5000
  assert.equal(spares.take().child.name, 'D')
  spares.warm()
  assert.equal(names(), 'ABCDEFGH')
  spares.shutdown()
})

/**
 * The runs of `runs`, each `everyMs` after the last, that got a spare not
 * ready yet, from a pool whose `n`th spare takes `startMs(n)` to start.
 */
function runsThatWaited({ startMs, everyMs, runs = 40 }) {
  let clock = 0
  /** @type {{ child: ReturnType<typeof fakeProcess>, readyAt: number }[]} */
  const started = []
  const spares = createSpares(
    () => {
      const child = fakeProcess(String(started.length))
      started.push({ child, readyAt: clock + startMs(started.length) })
      return child
    },
    { now: () => clock },
  )
  const advance = (to) => {
    const due = started.filter(({ readyAt }) => readyAt > clock && readyAt <= to)
    for (const { child, readyAt } of due.sort((a, b) => a.readyAt - b.readyAt)) {
      clock = readyAt
      child.ready()
    }
    clock = to
  }
  spares.warm()
  advance(1000)
  const waited = []
  for (let run = 0; run < runs; run++) {
    advance(clock + everyMs)
    const { child } = spares.take()
    if (started.find((spare) => spare.child === child).readyAt > clock) waited.push(run)
    spares.warm()
  }
  spares.shutdown()
  return waited
}

test('runs that come faster than spares start find one ready, though starts vary', () => {
  const VARYING_MS = [45, 50, 58, 48, 75, 52, 55, 47]
  const cases = [
    // One start in a few is half again slower than the others.
    { name: 'varying starts', startMs: (n) => VARYING_MS[n % VARYING_MS.length], everyMs: 33, waitsUntil: 3 },
    // The machine gets busy: the spares taken before they were ready show it.
    { name: 'starts that get slower', startMs: (n) => (n < 4 ? 45 : 110), everyMs: 50, waitsUntil: 8 },
  ]
  for (const { name, waitsUntil, ...pace } of cases) {
    // Runs may wait only until the pool has grown and its new spares have started.
    assert.deepEqual(
      runsThatWaited(pace).filter((run) => run >= waitsUntil),
      [],
      name,
    )
  }
})

test('a spare that writes output before it has a run is never handed out', () => {
  for (const fd of [1, 2]) {
    const { launch, launched } = fakeLauncher()
    const spares = createSpares(launch)
    spares.warm()
    launched[0].ready()
    launched[0].stdio[fd].emit('data', Buffer.from('node[2]: pthread_create: Resource temporarily unavailable\n'))
    spares.warm()
    launched[1].ready()
    assert.equal(spares.take().child.name, 'B', `output on descriptor ${fd}`)
    spares.shutdown()
  }
})

test('a spare that does not say it is ready in time is ended, never handed out', async () => {
  const { launch, launched } = fakeLauncher()
  const spares = createSpares(launch, { startLimitMs: 50 })
  spares.warm()
  await new Promise((resolve) => setTimeout(resolve, 100))
  spares.warm()
  launched[1].ready()
  assert.equal(spares.take().child.name, 'B')
  spares.shutdown()
})

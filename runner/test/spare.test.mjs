import { test } from 'node:test'
import assert from 'node:assert/strict'
import { EventEmitter } from 'node:events'
import { CHANNEL_FDS } from '../lib/runs/channel.mjs'
import { createSpares } from '../lib/runs/spare.mjs'

/** A stand-in run process that says it is ready when told. */
function fakeProcess(name) {
  const child = Object.assign(new EventEmitter(), { name, stdio: [] })
  child.stdio[CHANNEL_FDS.fromRun] = new EventEmitter()
  child.ready = () => child.stdio[CHANNEL_FDS.fromRun].emit('data', Buffer.from('{"t":"ready"}\n'))
  return child
}

test('runs take the oldest ready spare, and the pool grows while they find none ready', async () => {
  const launched = []
  const launch = () => {
    const child = fakeProcess(String.fromCharCode(65 + launched.length))
    launched.push(child)
    return child
  }
  const spares = createSpares(launch, { max: 3, shrinkAfterMs: 200 })
  const names = () => launched.map((child) => child.name).join('')
  spares.warm()
  assert.equal(names(), 'A')

  // A run that comes before the spare is ready takes it, and two stand ready next.
  assert.equal(spares.take().name, 'A')
  spares.warm()
  assert.equal(names(), 'ABC')

  // The ready spare goes first, whatever its place.
  launched[2].ready()
  assert.equal(spares.take().name, 'C')
  spares.warm()
  assert.equal(names(), 'ABCD')

  // No run waits again: the pool grows no further, and is back to one spare
  // once runs no longer find none ready.
  for (const child of launched) child.ready()
  await new Promise((resolve) => setTimeout(resolve, 400))
  assert.equal(spares.take().name, 'B')
  spares.warm()
  assert.equal(names(), 'ABCDE')

  // Each run that finds none ready makes it one larger, up to the most: four
  // runs take E and start three processes of their own, then three spares start.
  const before = launched.length
  for (let i = 0; i < 4; i++) spares.take()
  spares.warm()
  assert.equal(launched.length - before, 3 + 3)
  spares.shutdown()
})

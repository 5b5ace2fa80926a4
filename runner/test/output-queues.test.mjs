import { test } from 'node:test'
import assert from 'node:assert/strict'
import { HIGH_WATER, LOW_WATER, WRITE_BYTES, createOutputQueues } from '../lib/output-queues.mjs'

const turn = () => new Promise((resolve) => setImmediate(resolve))

/** Queues whose writes are taken by a reader that drains only when told. */
function slowReader() {
  const writes = []
  let resume = null
  const queues = createOutputQueues({
    write: (text) => writes.push(text) < 0,
    waitForDrain: (callback) => (resume = callback),
  })
  return {
    queues,
    writes,
    async drain() {
      const callback = resume
      resume = null
      callback?.()
      await turn()
    },
  }
}

test('a quiet tab waits behind about one write of a flooding tab, and no line is lost or reordered', async () => {
  const { queues, writes, drain } = slowReader()
  const flood = Array.from({ length: 5000 }, (_, i) => `{"tab":"a","i":${i}}\n`)
  for (const line of flood) queues.push('a', line)
  await turn()
  queues.push('b', '{"tab":"b"}\n')
  queues.push('engine', '{"ref":"1"}\n')
  while (writes.join('').split('\n').length <= flood.length + 2) await drain()

  const written = writes.join('')
  const bytesBefore = (line) => written.indexOf(line)
  assert.ok(bytesBefore('{"tab":"b"}') < 2 * WRITE_BYTES, 'the quiet tab waits for about one write')
  assert.ok(bytesBefore('{"ref":"1"}') < 2 * WRITE_BYTES, "the engine's answer waits for about one write")
  assert.deepEqual(
    written.split('\n').filter((line) => line.includes('"tab":"a"')),
    flood.map((line) => line.trimEnd()),
  )
})

test('a tab with many lines waiting is held until they have gone down', async () => {
  const { queues, writes, drain } = slowReader()
  for (let i = 0; i < HIGH_WATER - 1; i++) queues.push('a', `${i}\n`)
  const resumed = []
  assert.equal(
    queues.waitForRoom('a', () => resumed.push('a')),
    true,
  )
  queues.push('a', 'last\n')
  assert.equal(
    queues.waitForRoom('a', () => resumed.push('a')),
    false,
  )
  await turn()
  while (resumed.length === 0) await drain()
  const left = HIGH_WATER - writes.join('').split('\n').length + 1
  assert.ok(left <= LOW_WATER, `${left} lines were still waiting`)
  assert.deepEqual(resumed, ['a'])
})

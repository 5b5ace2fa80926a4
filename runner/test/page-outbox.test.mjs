import { test } from 'node:test'
import assert from 'node:assert/strict'
import { createOutbox } from '../lib/browser/page-outbox.mjs'

/** An outbox whose later tasks run only when the test says, each message taking `sendMs` to send. */
function outbox({ sendMs = 0 } = {}) {
  const sent = []
  const tasks = []
  let clock = 0
  const box = createOutbox({
    send(message) {
      sent.push(message)
      clock += sendMs
    },
    schedule: (task) => tasks.push(task),
    now: () => clock,
  })
  const runTasks = () => {
    while (tasks.length > 0) tasks.shift()()
  }
  const entries = (message) => (typeof message.entries === 'string' ? JSON.parse(message.entries) : message.entries)
  return { box, sent, tasks, runTasks, entries }
}

const log = (text, line = 1) => ({ line, kind: 'log', values: [{ t: 'string', v: text }] })

test('a flood goes out in later tasks, 200 entries a message, in order with the messages between', () => {
  const { box, sent, tasks, runTasks, entries } = outbox({ sendMs: 3 })
  for (let i = 0; i < 450; i++) box.entry(log(`a${i}`))
  box.post({ ev: 'clear' })
  box.entry(log('b'))
  box.post({ ev: 'done' })
  assert.deepEqual(sent, [])
  tasks.shift()()
  assert.equal(sent.length, 2, 'as many messages as 4 ms of a task take')
  assert.equal(tasks.length, 1)
  runTasks()
  assert.deepEqual(
    sent.map((message) => (message.ev === 'entries' ? entries(message).length : message.ev)),
    [200, 200, 50, 'clear', 1, 'done'],
  )
  const texts = sent.filter((message) => message.ev === 'entries').flatMap((m) => entries(m).map((e) => e.values[0].v))
  assert.deepEqual(texts, [...Array.from({ length: 450 }, (_, i) => `a${i}`), 'b'])
  assert.equal(typeof sent[0].entries, 'string', 'as a JSON text')
})

test('a line given as a function is read when its entry goes out, not when it is made', () => {
  const { box, sent, runTasks, entries } = outbox()
  let reads = 0
  box.entry({ ...log('x'), line: () => ++reads && 7 })
  box.entry(log('y', null))
  assert.equal(reads, 0)
  runTasks()
  assert.equal(reads, 1)
  assert.deepEqual(
    entries(sent[0]).map((entry) => entry.line),
    [7, null],
  )
})

test('a page that logs faster than its tasks send sends its oldest batches itself', () => {
  const { box, sent, tasks, entries } = outbox()
  for (let i = 0; i < 200 * 70; i++) box.entry(log(`a${i}`))
  assert.deepEqual(
    sent.map((message) => entries(message)[0].values[0].v),
    ['a0', 'a200', 'a400', 'a600', 'a800', 'a1000'],
  )
  assert.equal(tasks.length, 1)
})

test('what is queued goes out at once as the page goes away; later tasks then find nothing', () => {
  const { box, sent, tasks, runTasks, entries } = outbox()
  box.entry(log('a'))
  box.post({ ev: 'pong' })
  box.entry(log('b'))
  box.sendAll()
  assert.deepEqual(
    sent.map((message) => message.ev),
    ['entries', 'pong', 'entries'],
  )
  assert.deepEqual(entries(sent[2])[0].values[0].v, 'b')
  assert.ok(tasks.length > 0)
  runTasks()
  assert.equal(sent.length, 3)
})

test('a page whose code gives lists a toJSON sends its entries as they are', (t) => {
  Object.defineProperty(Array.prototype, 'toJSON', { value: () => 'garbled', configurable: true, writable: true })
  t.after(() => delete Array.prototype.toJSON)
  const { box, sent, runTasks } = outbox()
  box.entry(log('kept'))
  runTasks()
  assert.deepEqual(sent[0].entries, [log('kept')])
})

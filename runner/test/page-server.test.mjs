import { test } from 'node:test'
import assert from 'node:assert/strict'
import { connect } from 'node:net'
import { startPageServer } from '../lib/browser/page-server.mjs'

const LIMITS = { headersTimeoutMs: 300, idleTimeoutMs: 600, maxConnections: 5 }

/** Opens a connection, sends `text`, and answers when the server closes it (with what it answered), or null. */
function openAndWait(port, text, ms) {
  return new Promise((resolve) => {
    const socket = connect(port, '127.0.0.1', () => socket.write(text))
    let answer = ''
    const timer = setTimeout(() => {
      socket.destroy()
      resolve(null)
    }, ms)
    socket.setEncoding('utf8').on('data', (chunk) => {
      answer += chunk
    })
    socket.on('error', () => {})
    socket.on('close', () => {
      clearTimeout(timer)
      resolve(answer)
    })
  })
}

test('connections that send nothing, or half a request, are closed; so are those over the limit', async (t) => {
  const log = { write: () => {} }
  const server = await startPageServer({ log, limits: LIMITS })
  t.after(() => server.close())
  const url = new URL(server.publish(1, new Map([['index.html', 'page']])))
  const port = Number(url.port)
  const cases = [
    ['nothing', ''],
    ['half a request head', `GET ${url.pathname} HTTP/1.1\r\nHost: ${url.host}\r\n`],
    ['a request line only', `GET ${url.pathname} HTTP/1.1\r\n`],
  ]
  for (const [name, text] of cases) {
    const started = Date.now()
    const answer = await openAndWait(port, text, 5000)
    assert.notEqual(answer, null, `${name}: the connection stayed open`)
    assert.ok(Date.now() - started < 2500, `${name}: closed after ${Date.now() - started} ms`)
  }

  // Five connections are held; the others are closed at once.
  const held = Array.from({ length: 12 }, () => openAndWait(port, '', 250))
  const outcomes = await Promise.all(held)
  assert.equal(outcomes.filter((answer) => answer === null).length, LIMITS.maxConnections)

  // Once those are gone, a whole request is answered.
  await new Promise((resolve) => setTimeout(resolve, 200))
  const answer = await openAndWait(
    port,
    `GET ${url.pathname} HTTP/1.1\r\nHost: ${url.host}\r\nConnection: close\r\n\r\n`,
    2000,
  )
  assert.match(answer, /^HTTP\/1\.1 200 OK[^]*\r\n\r\npage$/)
})

test('at the connection limit, the connection idle for longest makes way for a new one', async (t) => {
  const log = { write: () => {} }
  const limits = { ...LIMITS, headersTimeoutMs: 60_000, idleTimeoutMs: 60_000 }
  const server = await startPageServer({ log, limits })
  t.after(() => server.close())
  const url = new URL(server.publish(1, new Map([['index.html', 'page']])))
  const held = []
  const closed = []
  for (let i = 0; i < limits.maxConnections; i++) {
    const socket = connect(Number(url.port), '127.0.0.1')
    socket.on('error', () => {})
    closed.push(new Promise((resolve) => socket.on('close', resolve)))
    await new Promise((resolve) => socket.once('connect', resolve))
    held.push(socket)
  }
  t.after(() => held.forEach((socket) => socket.destroy()))

  const answer = await openAndWait(
    Number(url.port),
    `GET ${url.pathname} HTTP/1.1\r\nHost: ${url.host}\r\nConnection: close\r\n\r\n`,
    5000,
  )
  assert.match(answer, /^HTTP\/1\.1 200 OK[^]*\r\n\r\npage$/)
  await closed[0]
  assert.deepEqual(
    held.map((socket) => socket.destroyed),
    [true, false, false, false, false],
  )
})

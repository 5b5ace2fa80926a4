import { after, before, describe, it, test } from 'node:test'
import assert from 'node:assert/strict'
import { request as httpRequest, createServer } from 'node:http'
import { mkdir, mkdtemp, writeFile } from 'node:fs/promises'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { chromium } from 'playwright-core'
import { startEngine } from './engine-process.mjs'
import { createBrowserRuns } from '../lib/browser/browser-runs.mjs'
import { compile } from '../lib/code/compile.mjs'
import { instrument } from '../lib/code/instrument.mjs'
import { RUN_OPTIONS } from '../lib/runs/options.mjs'

const PAGE_URL = /^http:\/\/127\.0\.0\.1:\d+\/[0-9a-f]{32,}\/\d+\/$/

/** Sends a browser run and collects its events until `page` or `done`. */
async function browserRun(engine, code, runId = 1) {
  const events = []
  const settled = engine.next((msg) => {
    if (msg.tab !== 't1' || msg.runId !== runId) return false
    events.push(msg)
    return msg.ev === 'page' || msg.ev === 'done'
  })
  engine.send({ op: 'run', tab: 't1', runId, code, opts: {}, runtime: 'browser', lang: 'en', env: {} })
  await settled
  return events
}

/** A raw request, so that the Host header can be anything. */
function get(url, { host, method = 'GET' } = {}) {
  const target = new URL(url)
  return new Promise((resolve, reject) => {
    const req = httpRequest(
      { host: target.hostname, port: target.port, path: target.pathname, method, headers: host ? { host } : {} },
      (res) => {
        let body = ''
        res.setEncoding('utf8').on('data', (chunk) => {
          body += chunk
        })
        res.on('end', () => resolve({ status: res.statusCode, headers: res.headers, body }))
      },
    )
    req.on('error', reject)
    req.end()
  })
}

test('a browser run is served on loopback at a secret address, to its own host only', async (t) => {
  const engine = await startEngine()
  t.after(() => engine.end())
  const [page] = await browserRun(engine, 'const a = 1\na')
  assert.equal(page.ev, 'page')
  assert.match(page.url, PAGE_URL)
  assert.ok(page.url.endsWith('/1/'))

  const served = await get(page.url)
  assert.equal(served.status, 200)
  assert.match(served.headers['content-type'], /^text\/html/)
  assert.equal(served.headers['cache-control'], 'no-store')
  const { port, pathname } = new URL(page.url)
  const secret = pathname.split('/')[1]
  const refused = [
    [page.url, { host: `localhost:${port}` }],
    [page.url, { host: `evil.example:${port}` }],
    [page.url, { host: '127.0.0.1' }],
    [page.url, { method: 'POST' }],
    [
      page.url.replace(
        secret,
        secret.replace(/^./, (c) => (c === '0' ? '1' : '0')),
      ),
      {},
    ],
    [page.url.replace(`/${secret}/`, '/'), {}],
    [page.url.replace('/1/', '/2/'), {}],
    [`${page.url}missing.js`, {}],
  ]
  for (const [url, options] of refused) {
    const answer = await get(url, options)
    assert.ok(answer.status >= 400, `${url} ${JSON.stringify(options)} gave ${answer.status}`)
    assert.equal(answer.headers['cache-control'], 'no-store')
  }
  assert.equal((await get(page.url.replace(secret, secret.slice(1) + '0'))).status, 404)

  // The page stays while it is shown: no done until the run is stopped,
  // which takes the page away.
  assert.ok(!engine.lines.some((line) => JSON.parse(line).ev === 'done'))
  const done = engine.next((msg) => msg.ev === 'done' && msg.runId === 1)
  engine.send({ op: 'stop', tab: 't1', runId: 1 })
  await done
  assert.equal((await get(page.url)).status, 404)
})

test('importing a Node.js module or a missing package ends a browser run without a page', async (t) => {
  const engine = await startEngine()
  t.after(() => engine.end())
  const needsFs = join(engine.dataDir, 'packages', 'node_modules', 'needs-fs')
  await mkdir(needsFs, { recursive: true })
  await writeFile(join(needsFs, 'package.json'), JSON.stringify({ name: 'needs-fs', version: '1.0.0' }))
  await writeFile(join(needsFs, 'index.js'), "module.exports = require('fs').readFileSync\n")
  const cases = [
    ["import fs from 'fs'", { line: 1, msg: { id: 'eNodeOnly', args: { name: 'fs' } } }],
    ["import read from 'needs-fs'\nread", { line: null, msg: { id: 'eNodeOnly', args: { name: 'fs' } } }],
    [
      "const a = 1\nconst { join } = await import('node:path')",
      { line: 2, msg: { id: 'eNodeOnly', args: { name: 'node:path' } } },
    ],
    ["import x from 'not-installed/sub'\nx", { line: 1, missing: 'not-installed' }],
  ]
  let runId = 0
  for (const [code, expected] of cases) {
    const events = await browserRun(engine, code, ++runId)
    assert.deepEqual(
      events.map((event) => event.ev),
      ['entry', 'done'],
      code,
    )
    const [entry] = events
    assert.equal(entry.kind, 'error')
    assert.equal(entry.line, expected.line, code)
    if (expected.msg) {
      assert.deepEqual(entry.msg, expected.msg)
      assert.equal(
        entry.text,
        `Error: “${expected.msg.args.name}” only exists in Node.js. Turn the Web switch off or use another module.`,
      )
    } else {
      assert.equal(entry.missing, expected.missing)
    }
  }
})

/** A page on another loopback port that frames a run's page and keeps the messages it posts. */
async function startTestFrame() {
  const html = `<!doctype html><body><script>
    window.received = []
    window.addEventListener('message', (event) => {
      const frame = document.querySelector('iframe')
      if (frame && event.source === frame.contentWindow) window.received.push(event.data)
    })
    window.show = (url) => {
      document.querySelector('iframe')?.remove()
      window.received = []
      const frame = document.createElement('iframe')
      frame.src = url
      document.body.append(frame)
    }
    window.post = (message) => {
      const frame = document.querySelector('iframe')
      frame.contentWindow.postMessage({ pimzel: true, ...message }, new URL(frame.src).origin)
    }
  </script></body>`
  const server = createServer((request, response) => {
    response.writeHead(200, { 'content-type': 'text/html' })
    response.end(html)
  })
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve))
  return { origin: `http://127.0.0.1:${server.address().port}`, close: () => server.close() }
}

/** A package folder holding one CommonJS package, written without npm. */
async function packageFolder() {
  const dataDir = await mkdtemp(join(tmpdir(), 'tessik-browser-'))
  const tiny = join(dataDir, 'packages', 'node_modules', 'tiny')
  await mkdir(tiny, { recursive: true })
  await writeFile(join(tiny, 'package.json'), JSON.stringify({ name: 'tiny', version: '1.0.0', main: 'index.js' }))
  await writeFile(join(tiny, 'index.js'), 'exports.greet = (name) => `hello ${name}`\n')
  return dataDir
}

describe('served pages in Chromium, framed by a test page', () => {
  const events = []
  let frame
  let runs
  let browser
  let tab
  let runId = 0

  before(async () => {
    frame = await startTestFrame()
    runs = createBrowserRuns({
      emit: (msg) => events.push(msg),
      log: { write() {} },
      dataDir: await packageFolder(),
      appOrigin: frame.origin,
    })
    browser = await chromium.launch({
      executablePath: '/usr/bin/chromium',
      args: [
        '--no-sandbox',
        '--disable-gpu',
        '--no-first-run',
        '--disable-background-networking',
        '--disable-component-update',
        '--disable-sync',
      ],
    })
    tab = await browser.newPage()
    await tab.goto(`${frame.origin}/`)
  })
  after(async () => {
    await browser?.close()
    await runs?.shutdown()
    frame?.close()
  })

  /** Runs `source` as a browser run, shows its page in the test frame, and answers the messages until done. */
  async function showRun(source, options = RUN_OPTIONS) {
    const id = ++runId
    const compiled = compile(source, options)
    runs.start({ tab: 't1', runId: id, source, code: instrument(compiled.code, options).code, opts: options })
    let page
    for (let i = 0; i < 200 && !(page = events.find((event) => event.ev === 'page' && event.runId === id)); i++) {
      await new Promise((resolve) => setTimeout(resolve, 25))
    }
    assert.ok(page, JSON.stringify(events))
    await tab.evaluate((url) => window.show(url), page.url)
    await first('done')
    const messages = await tab.evaluate(() => window.received)
    assert.ok(messages.every((m) => m.pimzel === true && m.tab === 't1' && m.runId === id))
    return messages
  }

  /** The entries of a page's messages, in order. */
  const entriesOf = (messages) =>
    messages.flatMap((message) => (message.ev === 'entries' ? JSON.parse(message.entries) : []))

  const first = (ev) =>
    tab.waitForFunction((name) => window.received.find((m) => m.ev === name), ev).then((found) => found.jsonValue())

  it('delivers entries and done, then later entries, pongs and expansions', async () => {
    const messages = await showRun(
      [
        "import { greet } from 'tiny'",
        "greet('web')",
        "console.log('hi', 2)",
        'const deep = { a: { b: { c: { d: 1 } } } }',
        'deep',
        "setTimeout(() => console.log('later'), 50)",
        "console.warn('%s is %d%%', 'n', 5, { x: 1 })",
        "new Error('shown')",
      ].join('\n'),
    )
    const entries = entriesOf(messages)
    assert.deepEqual(
      entries.slice(0, 2).map((m) => [m.line, m.kind, m.values[0].v]),
      [
        [2, 'result', 'hello web'],
        [3, 'log', 'hi'],
      ],
    )
    // The timer's line may be posted before the messages are read, but only after done.
    const doneAt = messages.findIndex((m) => m.ev === 'done')
    assert.ok(doneAt > 0 && entriesOf(messages.slice(doneAt + 1)).every((m) => m.line === 6), JSON.stringify(messages))
    const warned = entries.find((m) => m.line === 7)
    assert.equal(warned.kind, 'warn')
    assert.deepEqual(
      warned.values.map((value) => value.t),
      ['string', 'node'],
    )
    assert.equal(warned.values[0].v, 'n is 5%')
    const [shownError] = entries.find((m) => m.line === 8).values
    assert.equal(shownError.t, 'error')
    assert.match(shownError.v, /^Error: shown\n {4}at line 8$/)
    const handle = entries[2].values[0].items[0].v.items[0].v.items[0].v
    assert.equal(handle.t, 'handle')
    // The page lives on after its code: what it logs later is posted too.
    await tab.waitForFunction(() =>
      window.received.some(
        (m) => m.ev === 'entries' && JSON.parse(m.entries).some((e) => e.line === 6 && e.values[0].v === 'later'),
      ),
    )

    // Only its parent is heard: a ping the page posts to itself is ignored.
    const framed = tab.frames().find((f) => f.url().startsWith('http://127.0.0.1') && f !== tab.mainFrame())
    await framed.evaluate(() => window.postMessage({ pimzel: true, op: 'ping' }, '*'))
    await new Promise((resolve) => setTimeout(resolve, 200))
    // Still answering after its own end.
    await tab.evaluate((id) => {
      window.post({ op: 'ping' })
      window.post({ op: 'expand', id, ref: '12' })
    }, handle.id)
    await first('pong')
    await new Promise((resolve) => setTimeout(resolve, 200))
    assert.equal((await tab.evaluate(() => window.received)).filter((m) => m.ev === 'pong').length, 1)
    const expanded = await first('expanded')
    assert.equal(expanded.ref, '12')
    assert.deepEqual(expanded.node.items[0], { k: 'd', v: { t: 'number', v: '1' } })
    assert.ok(!events.some((event) => event.ev === 'done'), 'the engine sends no done while the page is shown')
  })

  it('ends with an error entry on a throw, a syntax error or an endless loop', async () => {
    const plain = { ...RUN_OPTIONS, typescript: false, jsx: false }
    const cases = [
      ['const a = 1\nthrow new TypeError("bad")\n2', { line: 2, text: 'TypeError: bad' }],
      ['const a = 1\nawait Promise.reject(new RangeError("later"))', { line: 2, text: 'RangeError: later' }],
      ['1\nlet = = 2', { line: 2, kind: 'error' }, plain],
      ['let n = 0\nwhile (true) { n++ }', { line: 2, msg: { id: 'eLoop', args: { line: 2 } } }],
    ]
    for (const [source, expected, options] of cases) {
      const messages = await showRun(source, options)
      const errors = entriesOf(messages).filter((m) => m.kind === 'error')
      assert.equal(errors.length, 1, source)
      assert.equal(errors[0].line, expected.line, source)
      if (expected.text) assert.equal(errors[0].text, expected.text)
      if (expected.msg) assert.deepEqual(errors[0].msg, expected.msg)
      assert.equal(messages.at(-1).ev, 'done', source)
    }
  })
})

// The loopback server of browser runs' pages. It serves only files held in
// memory for live runs, at http://127.0.0.1:<port>/<secret>/<runId>/, where
// the secret is drawn when the server starts: no other page on this computer
// can guess an address, and a request whose Host header is not the server's
// own address is refused, so a web page cannot reach it through a rebound
// DNS name.
import { randomBytes, timingSafeEqual } from 'node:crypto'
import { createRequire } from 'node:module'

// Imported as a module, node:http also loads Node.js's HTTP client, whose
// code costs the engine megabytes and tens of milliseconds at each start;
// required, it loads only what the server uses.
const { createServer } = createRequire(import.meta.url)('node:http')

const CONTENT_TYPES = {
  html: 'text/html; charset=utf-8',
  js: 'text/javascript; charset=utf-8',
}

function contentType(path) {
  return CONTENT_TYPES[path.slice(path.lastIndexOf('.') + 1)] ?? 'application/octet-stream'
}

/**
 * @param {import('node:http').ServerResponse} response
 * @param {number} status
 * @param {Record<string, string | number>} [headers]
 * @param {string | Buffer} [body]
 */
function answer(response, status, headers = {}, body = '') {
  response.writeHead(status, { 'cache-control': 'no-store', 'x-content-type-options': 'nosniff', ...headers })
  response.end(body)
}

/**
 * How long a connection may take to send its request's head, and stay idle
 * otherwise, and how many connections are kept at once: a local program
 * that opens connections and sends nothing must not hold the engine's
 * descriptors. Pages load a few files each, over a handful of connections.
 * At the limit the connection idle for longest is closed to make way for a
 * new one, so that connections held open cannot keep pages from loading.
 */
export const PAGE_SERVER_LIMITS = { headersTimeoutMs: 10_000, idleTimeoutMs: 30_000, maxConnections: 100 }

/**
 * Keeps at most `limit` connections: a new one beyond it closes the one
 * that has been idle for longest, or is closed itself when every other
 * connection is answering a request.
 * @param {import('node:http').Server} server
 * @param {number} limit
 */
function makeWayAtLimit(server, limit) {
  // Each connection, and whether it is answering a request; the least
  // recently active first.
  /** @type {Map<import('node:net').Socket, boolean>} */
  const connections = new Map()
  const mark = (socket, busy) => {
    if (!connections.has(socket)) return
    connections.delete(socket)
    connections.set(socket, busy)
  }
  server.on('connection', (socket) => {
    if (connections.size >= limit) {
      const idle = [...connections].find(([, busy]) => !busy)
      if (!idle) return socket.destroy()
      connections.delete(idle[0])
      idle[0].destroy()
    }
    connections.set(socket, false)
    socket.once('close', () => connections.delete(socket))
  })
  server.on('request', (request, response) => {
    mark(request.socket, true)
    response.once('close', () => mark(request.socket, false))
  })
}

/**
 * Starts the server; answers `{ publish(runId, files), withdraw(runId, files), close() }`.
 * A connection it cannot accept is written to `log` and costs nothing else.
 */
export async function startPageServer({ log, limits = PAGE_SERVER_LIMITS }) {
  const secret = randomBytes(16).toString('hex')
  const pages = new Map()
  const { headersTimeoutMs, idleTimeoutMs, maxConnections } = limits
  const timeouts = {
    headersTimeout: headersTimeoutMs,
    requestTimeout: headersTimeoutMs,
    keepAliveTimeout: Math.min(5000, idleTimeoutMs),
    connectionsCheckingInterval: Math.min(1000, headersTimeoutMs),
  }
  const server = createServer(timeouts, (request, response) => {
    if (request.headers.host !== host) return answer(response, 421, {}, 'Wrong host.')
    if (request.method !== 'GET' && request.method !== 'HEAD') return answer(response, 405, { allow: 'GET, HEAD' })
    const [, given = '', runId = '', ...rest] = new URL(request.url, 'http://x').pathname.split('/')
    const file = isSecret(given) ? pages.get(runId)?.get(rest.join('/') || 'index.html') : undefined
    if (file === undefined) return answer(response, 404, {}, 'Not found.')
    const body = Buffer.from(file)
    answer(
      response,
      200,
      { 'content-type': contentType(rest.join('/') || 'index.html'), 'content-length': body.length },
      request.method === 'HEAD' ? '' : body,
    )
  })

  function isSecret(given) {
    const bytes = Buffer.from(given)
    return bytes.length === secret.length && timingSafeEqual(bytes, Buffer.from(secret))
  }

  await new Promise((resolve, reject) => {
    server.once('error', reject)
    server.listen(0, '127.0.0.1', () => resolve(undefined))
  })
  server.removeAllListeners('error')
  makeWayAtLimit(server, maxConnections)
  // A socket idle this long is destroyed, since no 'timeout' listener takes it.
  server.setTimeout(idleTimeoutMs)
  // Accepting fails while the engine has no descriptor left; it is written
  // once until a connection is accepted again.
  let refusing = false
  server.on('error', (error) => {
    if (!refusing) log.write(`the page server cannot accept connections: ${error.message}`)
    refusing = true
  })
  server.on('connection', () => {
    refusing = false
  })
  // Pages keep connections open; they must not hold the engine when it ends.
  server.unref()
  const host = `127.0.0.1:${/** @type {import('node:net').AddressInfo} */ (server.address()).port}`

  return {
    /** Serves `files` (a map from path to text) for a run; answers the page's address. */
    publish(runId, files) {
      pages.set(String(runId), files)
      return `http://${host}/${secret}/${runId}/`
    },
    /** Stops serving the run's files, unless another run took its address since. */
    withdraw(runId, files) {
      if (pages.get(String(runId)) === files) pages.delete(String(runId))
    },
    close() {
      server.closeAllConnections()
      server.close()
    },
  }
}

// A plain WebDriver client over HTTP for Debian's WebKitWebDriver, which starts the
// program under test and drives its page.
import { spawn } from 'node:child_process'
import { createServer } from 'node:net'
import { onPath, stopProcess } from './programs.mjs'
import { waitFor } from './wait.mjs'

class WebDriverError extends Error {}

async function request(base, method, path, body) {
  const response = await fetch(base + path, {
    method,
    headers: body === undefined ? {} : { 'content-type': 'application/json' },
    body: body === undefined ? undefined : JSON.stringify(body),
  })
  const data = await response.json().catch(() => ({}))
  if (!response.ok || (data.value && data.value.error)) {
    const error = data.value || {}
    throw new WebDriverError(`${method} ${path}: ${error.error || response.status}: ${error.message || ''}`)
  }
  return data.value
}

function freePort() {
  return new Promise((resolvePort, reject) => {
    const server = createServer()
    server.unref()
    server.on('error', reject)
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address()
      server.close(() => resolvePort(port))
    })
  })
}

/** One session: the program the driver started, and its page. */
class Session {
  #base
  #path

  constructor(base, id) {
    this.#base = base
    this.#path = `/session/${id}`
  }

  #call(method, path, body) {
    return request(this.#base, method, this.#path + path, body)
  }

  /** Runs a function body in the page (arguments as `arguments[i]`); gives its result. */
  execute(script, args) {
    return this.#call('POST', '/execute/sync', { script, args })
  }

  /** Runs a function body whose last argument is a callback that gives the result. */
  executeAsync(script, args) {
    return this.#call('POST', '/execute/async', { script, args })
  }

  /** Runs `body` with the page of the frame that `selector` finds as the one scripts run in. */
  async inFrame(selector, body) {
    const frame = await this.#call('POST', '/element', { using: 'css selector', value: selector })
    await this.#call('POST', '/frame', { id: frame })
    try {
      return await body()
    } finally {
      await this.#call('POST', '/frame', { id: null })
    }
  }

  /** The window's picture as PNG bytes. */
  async screenshot() {
    return Buffer.from(await this.#call('GET', '/screenshot'), 'base64')
  }

  url() {
    return this.#call('GET', '/url')
  }

  /** Ends the session, which closes the window. */
  end() {
    return this.#call('DELETE', '')
  }
}

/**
 * Starts WebKitWebDriver with `env` and `cwd` for the program it will start, and a
 * session whose browser is `binary` run with `args`. Gives { session, log, stop }.
 */
export async function startDriver({ env, cwd, binary, args }) {
  const port = await freePort()
  const log = []
  const driver = spawn(onPath('WebKitWebDriver'), [`--port=${port}`], { env, cwd, stdio: ['ignore', 'ignore', 'pipe'] })
  driver.stderr.on('data', (chunk) => log.push(chunk))
  const base = `http://127.0.0.1:${port}`
  const stop = () => stopProcess(driver)
  try {
    await waitFor('WebKitWebDriver', async () => (await request(base, 'GET', '/status')).ready !== undefined)
    const { sessionId } = await request(base, 'POST', '/session', {
      capabilities: { alwaysMatch: { 'webkitgtk:browserOptions': { binary, args } } },
    })
    return { session: new Session(base, sessionId), log, stop }
  } catch (error) {
    await stop()
    throw error
  }
}

// Drives the real engine over its standard input and output, with its own
// temporary data folder.
import { spawn, spawnSync } from 'node:child_process'
import { mkdtemp } from 'node:fs/promises'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { ISOLATIONS } from '../lib/runs/isolation.mjs'
import { createLineSplitter } from '../lib/lines.mjs'

/** Whether this kernel lets a run have a PID namespace of its own. */
export const runsHaveNamespaces =
  spawnSync(ISOLATIONS.at(-1).prefix[0], [...ISOLATIONS.at(-1).prefix.slice(1), 'true']).status === 0

const KERNEL = new URL('../kernel.mjs', import.meta.url).pathname

/**
 * The prefix that starts an engine where the kernel refuses it namespaces,
 * as in a chroot: none where they are refused already; else, for root, a
 * private mount namespace in which the root directory is bound onto a folder
 * and the engine chrooted there. Null where neither can be had.
 */
export async function namespacesRefused() {
  if (!runsHaveNamespaces) return []
  if (process.getuid() !== 0 || spawnSync('unshare', ['--mount', 'true']).status !== 0) return null
  const root = await mkdtemp(join(tmpdir(), 'tessik-root-'))
  const chroot = 'mount --rbind / "$0" && exec chroot "$0" "$@"'
  return ['unshare', '--mount', '--propagation', 'private', '--', 'sh', '-c', chroot, root]
}

/**
 * The ways an engine can meet the kernel, for tests that hold in both: with
 * namespaces for its runs and without. Each `{ name, prefix }`, with `skip`
 * (why) where this machine cannot give it.
 */
export async function kernelModes() {
  const refused = await namespacesRefused()
  return [
    { name: 'with namespaces', prefix: [], skip: !runsHaveNamespaces && 'this kernel refuses unprivileged namespaces' },
    { name: 'without namespaces', prefix: refused ?? [], skip: !refused && 'refusing namespaces needs root' },
  ]
}

export async function makeDataHome() {
  return mkdtemp(join(tmpdir(), 'tessik-engine-'))
}

/**
 * Starts an engine. `lines` collects every raw output line; `call` sends a
 * request and resolves with its first answer; `end` closes the input and
 * resolves with the exit code and signal.
 */
export async function startEngine({ dataHome, env = {}, prefix = [] } = {}) {
  dataHome ??= await makeDataHome()
  // `prefix`: a command that starts the engine in its place, such as prlimit.
  const [file, ...args] = [...prefix, process.execPath, KERNEL]
  const child = spawn(file, args, {
    env: { ...process.env, XDG_DATA_HOME: dataHome, ...env },
    stdio: ['pipe', 'pipe', 'pipe'],
  })
  const lines = []
  const waiting = new Map()
  const listeners = new Set()
  let stderr = ''
  child.stderr.on('data', (chunk) => {
    stderr += chunk
  })
  const output = createLineSplitter({
    onLine(bytes) {
      const line = bytes.toString('utf8')
      lines.push(line)
      let msg
      try {
        msg = JSON.parse(line)
      } catch {
        return
      }
      for (const listener of listeners) listener(msg)
      if (msg?.ev === 'rpc' && waiting.has(msg.ref)) {
        waiting.get(msg.ref)(msg)
        waiting.delete(msg.ref)
      }
    },
  })
  child.stdout.on('data', (chunk) => output.write(chunk))
  const exited = new Promise((resolve) => child.on('exit', (code, signal) => resolve({ code, signal })))
  let next = 0

  return {
    child,
    dataHome,
    dataDir: join(dataHome, 'tessik'),
    lines,
    get stderr() {
      return stderr
    },
    send(message) {
      child.stdin.write((typeof message === 'string' ? message : JSON.stringify(message)) + '\n')
    },
    /** Resolves with the whole answer message of a request. */
    request(method, params = {}) {
      const ref = `t:${++next}`
      const answer = new Promise((resolve) => waiting.set(ref, resolve))
      this.send({ op: 'rpc', ref, method, params })
      return answer
    },
    /** Resolves with the result, or rejects with the answer of a failure. */
    async call(method, params = {}) {
      const answer = await this.request(method, params)
      if ('error' in answer) throw Object.assign(new Error(answer.error), { answer })
      return answer.result
    },
    /** Resolves with the first message that `match` accepts, from now on. */
    next(match) {
      return new Promise((resolve) => {
        const listener = (msg) => {
          if (!match(msg)) return
          listeners.delete(listener)
          resolve(msg)
        }
        listeners.add(listener)
      })
    },
    end() {
      child.stdin.end()
      return exited
    },
    exited,
  }
}

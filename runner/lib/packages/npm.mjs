// npm as the engine runs it: an argument vector, never a shell; machine-
// readable output; a time limit after which npm and every process it started
// are stopped; and its failures turned into the messages the page knows.
import { spawn } from 'node:child_process'
import { failure } from '../failure.mjs'
import { capText } from '../log.mjs'
import { npmProgram } from '../bundled-node.mjs'

const STOP_GRACE_MS = 2000
const MAX_OUTPUT_CHARS = 32 * 1024 * 1024

// The options every call shares: JSON answers, and no side trips to the
// audit, funding or update services.
const COMMON_OPTIONS = ['--json', '--no-audit', '--no-fund', '--no-update-notifier']

const NETWORK_CODES = new Set([
  'ECONNREFUSED',
  'ECONNRESET',
  'ECONNABORTED',
  'ENOTFOUND',
  'EAI_AGAIN',
  'EAI_FAIL',
  'ETIMEDOUT',
  'ESOCKETTIMEDOUT',
  'ERR_SOCKET_TIMEOUT',
  'ENETUNREACH',
  'ENETDOWN',
  'EHOSTUNREACH',
])
const SPEC_CODES = {
  E404: 'eNoPackage',
  ETARGET: 'eNoVersion',
  ENOVERSIONS: 'eNoVersion',
  ERESOLVE: 'eConflict',
  EINVALIDTAGNAME: 'eBadName',
  EINVALIDPACKAGENAME: 'eBadName',
}

/** npm's own report of a failure: `{ code, summary }` from its JSON answer, else from its error lines. */
export function npmReport(stdout, stderr) {
  try {
    const { error } = JSON.parse(stdout)
    if (error && (error.code || error.summary)) {
      return { code: String(error.code ?? ''), summary: String(error.summary ?? '') }
    }
  } catch {
    // Not JSON: npm died before it could answer; its error lines may say why.
  }
  const code = /^npm error code (\S+)/m.exec(stderr)?.[1] ?? ''
  const lines = stderr.split('\n').filter((line) => line.startsWith('npm error') && !line.startsWith('npm error code'))
  return {
    code,
    summary: lines
      .map((line) => line.replace(/^npm error\s*/, ''))
      .join(' ')
      .trim(),
  }
}

/**
 * The failure for npm's report about `spec` (the package or name the user gave).
 * `codes` maps npm codes to message ids where a command means more by one.
 */
export function npmFailure({ code, summary }, spec, codes = {}) {
  if (Object.hasOwn(codes, code)) return failure(codes[code])
  if (Object.hasOwn(SPEC_CODES, code)) return failure(SPEC_CODES[code], { spec })
  if (NETWORK_CODES.has(code)) return failure('eOffline')
  if (!summary) return failure('eNpmSilent')
  return failure('eProgramFailed', { name: 'npm', message: capText(code ? `${code} ${summary}` : summary, 1000) })
}

/**
 * Runs npm with `args` in `cwd`. Resolves with its standard output; rejects
 * with the failure the page shows (`codes` as for `npmFailure`).
 * `running` is a set that holds the process while it lives, so that it can
 * be stopped from outside (see `stopAll`). Aborting `signal` stops npm, which
 * then fails with the signal's reason.
 * @param {string[]} args
 * @param {{ cwd: string, timeoutMs: number, spec?: string, running: Set<import('node:child_process').ChildProcess>,
 *   codes?: Record<string, string>, signal?: AbortSignal }} options
 */
export function runNpm(args, { cwd, timeoutMs, spec, running, codes, signal }) {
  return new Promise((resolve, reject) => {
    if (signal?.aborted) return reject(signal.reason)
    // A process group of its own, so that a time-out stops the install
    // scripts npm started as well.
    // The prefix on the command line names the folder for certain: npm
    // would otherwise take the nearest folder above with a package.json.
    const npm = npmProgram()
    const child = spawn(npm.file, [...npm.args, ...COMMON_OPTIONS, '--prefix', cwd, ...args], {
      cwd,
      detached: true,
      stdio: ['ignore', 'pipe', 'pipe'],
    })
    let stdout = ''
    let stderr = ''
    let timedOut = false
    child.stdout.setEncoding('utf8').on('data', (chunk) => {
      if (stdout.length < MAX_OUTPUT_CHARS) stdout += chunk
    })
    child.stderr.setEncoding('utf8').on('data', (chunk) => {
      if (stderr.length < MAX_OUTPUT_CHARS) stderr += chunk
    })
    running.add(child)
    const timer = setTimeout(() => {
      timedOut = true
      stopGroup(child)
    }, timeoutMs)
    let stopped = false
    const stop = () => {
      stopped = true
      stopGroup(child)
    }
    signal?.addEventListener('abort', stop, { once: true })
    const done = () => {
      clearTimeout(timer)
      signal?.removeEventListener('abort', stop)
      running.delete(child)
    }

    child.once('error', (/** @type {NodeJS.ErrnoException} */ error) => {
      done()
      reject(
        error.code === 'ENOENT'
          ? failure('eNpmMissing')
          : failure('eProgramNoStart', { name: 'npm', message: error.message }),
      )
    })
    // 'close' waits for the output pipes too, so the whole answer is read.
    child.once('close', (code) => {
      done()
      if (timedOut) return reject(failure('eNpmSlow'))
      if (stopped) return reject(signal?.reason)
      if (code !== 0) reject(npmFailure(npmReport(stdout, stderr), spec, codes))
      else resolve(stdout)
    })
  })
}

/** Stops npm's process group: politely first, then for good. */
function stopGroup(child) {
  const signal = (name) => {
    try {
      process.kill(-child.pid, name)
    } catch {
      // The group is already gone.
    }
  }
  signal('SIGTERM')
  const timer = setTimeout(() => signal('SIGKILL'), STOP_GRACE_MS)
  timer.unref()
  child.once('close', () => clearTimeout(timer))
}

/** Stops every npm process in `running`; settles once all have ended. */
export function stopAll(running) {
  return Promise.all(
    [...running].map(
      (child) =>
        new Promise((resolve) => {
          child.once('close', resolve)
          stopGroup(child)
        }),
    ),
  )
}

// Other programs the tests start: found on the tests' own PATH, run to their end, or
// ended when no longer needed.
import { execFile, spawn } from 'node:child_process'
import { existsSync, readFileSync } from 'node:fs'
import { join } from 'node:path'
import { promisify } from 'node:util'
import { waitFor } from './wait.mjs'

// A program's full path, looked up on the tests' own PATH: the program under test may
// get a PATH that holds none of the tools.
export function onPath(name) {
  const dir = (process.env.PATH ?? '').split(':').find((entry) => entry && existsSync(join(entry, name)))
  if (!dir) throw new Error(`${name} is not on PATH`)
  return join(dir, name)
}

/** Ends a child process with `signal`, and with SIGKILL if it is still there 3 s later. */
export function stopProcess(child, signal = 'SIGTERM') {
  if (!child || child.exitCode !== null || child.signalCode !== null) return Promise.resolve()
  return new Promise((done) => {
    const timer = setTimeout(() => child.kill('SIGKILL'), 3000)
    child.once('exit', () => {
      clearTimeout(timer)
      done()
    })
    child.kill(signal)
  })
}

/** Runs a program to its end: { status, signal, stdout, stderr }. */
export function runProgram(program, { args = [], env = process.env, timeout = 20000 } = {}) {
  return new Promise((done, reject) => {
    const child = spawn(program, args, { env, stdio: ['ignore', 'pipe', 'pipe'] })
    let stdout = ''
    let stderr = ''
    child.stdout.on('data', (c) => (stdout += c))
    child.stderr.on('data', (c) => (stderr += c))
    const timer = setTimeout(() => {
      child.kill('SIGKILL')
      reject(new Error(`${program} did not end within ${timeout} ms`))
    }, timeout)
    child.on('exit', (status, signal) => {
      clearTimeout(timer)
      done({ status, signal, stdout, stderr })
    })
  })
}

/** How long the process `pid` has run, in ms, from the kernel's count (to 10 ms). */
export function lifetime(pid) {
  // The start time is the 22nd field, in hundredths of a second since the boot.
  const started = Number(statFields(pid)[19]) * 10
  const uptime = Number(readFileSync('/proc/uptime', 'utf8').split(' ')[0]) * 1000
  return uptime - started
}

// The fields of /proc/<pid>/stat after the command's name, which may hold spaces.
function statFields(pid) {
  const stat = readFileSync(`/proc/${pid}/stat`, 'utf8')
  return stat.slice(stat.lastIndexOf(')') + 2).split(' ')
}

/**
 * Kills the engine `pid`, and the next one as soon as the host, its parent, has started
 * that one's process: the host starts another engine for one that lived 2 s, not for one
 * lost sooner, and a busy machine can take longer than that to load Node.js.
 */
export async function killEngineAndNext(pid) {
  const host = statFields(pid)[1]
  process.kill(pid, 'SIGKILL')
  const next = await waitFor(
    'the next engine',
    async () => {
      // pgrep fails while it finds none.
      const { stdout } = await promisify(execFile)('pgrep', ['-P', host, '-f', 'kernel\\.mjs'])
      return stdout
        .split('\n')
        .map(Number)
        .find((child) => child > 0 && child !== pid)
    },
    { interval: 5 },
  )
  process.kill(next, 'SIGKILL')
}

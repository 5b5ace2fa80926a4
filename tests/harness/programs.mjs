// Other programs the tests start: found on the tests' own PATH, run to their end, or
// ended when no longer needed.
import { spawn } from 'node:child_process'
import { existsSync, readFileSync } from 'node:fs'
import { join } from 'node:path'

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
  const stat = readFileSync(`/proc/${pid}/stat`, 'utf8')
  // The fields after the command's name, which may hold spaces; the start time is the 22nd.
  const started = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[19]) * 10
  const uptime = Number(readFileSync('/proc/uptime', 'utf8').split(' ')[0]) * 1000
  return uptime - started
}

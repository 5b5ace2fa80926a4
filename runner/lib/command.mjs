// Programs the engine asks for facts or actions: always an argument vector,
// never a shell, and always a time limit.
import { execFile, spawn } from 'node:child_process'
import { Failure } from './failure.mjs'

const DEFAULT_TIMEOUT_MS = 5000

/** Runs a program to its end; resolves with its standard output. */
export function runCommand(file, args, { timeoutMs = DEFAULT_TIMEOUT_MS } = {}) {
  return new Promise((resolve, reject) => {
    execFile(file, args, { timeout: timeoutMs, maxBuffer: 16 * 1024 * 1024, encoding: 'utf8' }, (error, stdout) => {
      if (!error) resolve(stdout)
      else if (error.code === 'ENOENT') reject(new Failure(`${file} was not found.`))
      else if (error.killed) reject(new Failure(`${file} took too long and was stopped.`))
      else reject(new Failure(`${file} failed: ${error.message}`))
    })
  })
}

/**
 * Starts a program that outlives the request (a file manager); resolves once
 * it has started, and fails when it cannot be started in time.
 */
export function launchDetached(file, args, { timeoutMs = DEFAULT_TIMEOUT_MS } = {}) {
  return new Promise((resolve, reject) => {
    const child = spawn(file, args, { detached: true, stdio: 'ignore' })
    const timer = setTimeout(() => reject(new Failure(`${file} did not start in time.`)), timeoutMs)
    child.once('spawn', () => {
      clearTimeout(timer)
      child.unref()
      resolve()
    })
    child.once('error', (/** @type {NodeJS.ErrnoException} */ error) => {
      clearTimeout(timer)
      reject(
        new Failure(error.code === 'ENOENT' ? `${file} was not found.` : `${file} could not start: ${error.message}`),
      )
    })
  })
}

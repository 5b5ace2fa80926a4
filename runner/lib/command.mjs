// Programs the engine asks for facts or actions: always an argument vector,
// never a shell, and always a time limit.
import { execFile, spawn } from 'node:child_process'
import { failure } from './failure.mjs'

const DEFAULT_TIMEOUT_MS = 5000

/** Runs a program to its end; resolves with its standard output. */
export function runCommand(file, args, { timeoutMs = DEFAULT_TIMEOUT_MS } = {}) {
  return new Promise((resolve, reject) => {
    execFile(file, args, { timeout: timeoutMs, maxBuffer: 16 * 1024 * 1024, encoding: 'utf8' }, (error, stdout) => {
      if (!error) resolve(stdout)
      else if (error.code === 'ENOENT') reject(failure('eProgramMissing', { name: file }))
      else if (error.killed) reject(failure('eProgramSlow', { name: file }))
      else reject(failure('eProgramFailed', { name: file, message: error.message }))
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
    const timer = setTimeout(() => reject(failure('eProgramLate', { name: file })), timeoutMs)
    child.once('spawn', () => {
      clearTimeout(timer)
      child.unref()
      resolve()
    })
    child.once('error', (/** @type {NodeJS.ErrnoException} */ error) => {
      clearTimeout(timer)
      reject(
        error.code === 'ENOENT'
          ? failure('eProgramMissing', { name: file })
          : failure('eProgramNoStart', { name: file, message: error.message }),
      )
    })
  })
}

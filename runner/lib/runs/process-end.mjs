// Why a run process ended before its run did, as the error entry that says so.
import { constants } from 'node:os'
import { runnerMessage } from '../failure.mjs'

// A status above this, with no exit of the process's own, is a signal's
// number plus it, as the namespace's first process or the run launcher
// reports it.
const SIGNAL_STATUS_BASE = 128

const SIGNAL_NAMES = new Map(Object.entries(constants.signals).map(([name, number]) => [number, name]))

/**
 * The error entry's fields for a process that ended with `code` or `signal`,
 * or null when its end needs no word.
 * @param {{
 *   code: number | null,
 *   signal: string | null,
 *   outOfMemory: boolean,
 *   line: number | null,
 *   exitedItself: boolean,
 *   heard: boolean,
 * }} end
 */
export function processEndEntry({ code, signal, outOfMemory, line, exitedItself, heard }) {
  if (outOfMemory) return { line, text: 'Error: JavaScript heap out of memory' }
  const statusSignal = !exitedItself && code > SIGNAL_STATUS_BASE ? SIGNAL_NAMES.get(code - SIGNAL_STATUS_BASE) : null
  const killedBy = signal ?? statusSignal
  if (killedBy) return runnerMessage('eTerminated', { signal: killedBy })
  if (!heard) return runnerMessage('eRunEndedEarly', { n: String(code) })
  return null
}

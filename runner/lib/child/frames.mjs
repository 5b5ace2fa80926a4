// Lines of the user's code in call stacks. The code runs from one file name,
// so a frame is the user's when it names that file.
import { fileURLToPath } from 'node:url'

const RUNTIME_DIR = fileURLToPath(new URL('..', import.meta.url))

/** The line of the innermost frame of the user's code calling now, or null. */
export function callerLine(userFile) {
  const savedPrepare = Error.prepareStackTrace
  const savedLimit = Error.stackTraceLimit
  Error.prepareStackTrace = (_, frames) => frames
  Error.stackTraceLimit = 100
  try {
    const holder = {}
    Error.captureStackTrace(holder, callerLine)
    for (const frame of holder.stack) {
      if (frame.getFileName() === userFile) return frame.getLineNumber()
    }
    return null
  } finally {
    Error.prepareStackTrace = savedPrepare
    Error.stackTraceLimit = savedLimit
  }
}

function stackOf(error) {
  try {
    const stack = error?.stack
    return typeof stack === 'string' ? stack : ''
  } catch {
    return ''
  }
}

/**
 * The line of the first frame of the user's code in an error's stack; for a
 * syntax error of the code itself, the line that V8 names in its first line.
 */
export function errorLine(error, userFile) {
  const marker = `${userFile}:`
  for (const text of stackOf(error).split('\n')) {
    const at = text.indexOf(marker)
    if (at === -1) continue
    const line = Number.parseInt(text.slice(at + marker.length), 10)
    if (Number.isInteger(line)) return line
  }
  return null
}

/** A text's stack lines for showing: our own frames dropped, the user's as "line N". */
export function shownFrames(text, userFile) {
  const marker = new RegExp(`${userFile.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')}:(\\d+):\\d+`, 'g')
  return text
    .split('\n')
    .filter((line) => !/^\s+at /.test(line) || !(line.includes(RUNTIME_DIR) || /[( ]node:/.test(line)))
    .map((line) => line.replace(marker, 'line $1'))
    .join('\n')
}

/** An error's stack for showing, as `shownFrames` gives it. */
export function shownStack(error, userFile) {
  return shownFrames(stackOf(error), userFile)
}

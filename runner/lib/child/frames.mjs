// Lines of the user's code in call stacks. The code runs from one file name,
// so a frame is the user's when it names that file.
import { fileURLToPath } from 'node:url'

const RUNTIME_DIR = fileURLToPath(new URL('..', import.meta.url))

// A console call's own line is nearly always among the first few frames above
// it; capturing only those keeps a call cheap (a 100-frame capture cost more
// than all the rest of a console call). A call from deep inside a package that
// the code called looks further.
const NEAR_FRAMES = 8
const FAR_FRAMES = 100
const callSites = (_, frames) => frames

/** `{ line, whole }`: the user's innermost line within `limit` frames above `above`, and whether that was the whole stack. */
function userFrameWithin(userFile, above, limit) {
  const savedPrepare = Error.prepareStackTrace
  const savedLimit = Error.stackTraceLimit
  Error.prepareStackTrace = callSites
  Error.stackTraceLimit = limit
  try {
    const holder = {}
    Error.captureStackTrace(holder, above)
    const frames = holder.stack
    for (const frame of frames) {
      if (frame.getFileName() === userFile) return { line: frame.getLineNumber(), whole: true }
    }
    return { line: null, whole: frames.length < limit }
  } finally {
    Error.prepareStackTrace = savedPrepare
    Error.stackTraceLimit = savedLimit
  }
}

/**
 * The line of the innermost frame of the user's code calling now, or null.
 * `above` is the outermost function of ours on the stack, whose frame and
 * those above it are skipped.
 */
export function callerLine(userFile, above = callerLine) {
  const near = userFrameWithin(userFile, above, NEAR_FRAMES)
  return near.whole ? near.line : userFrameWithin(userFile, above, FAR_FRAMES).line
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

// Call stacks in a browser run's page. The run's code is the page's code.js,
// so a frame in that file is a line of the user's code. Frames are shown
// without the page's address (it holds the server's secret), the user's as
// "line N", and the run-time's own frames are left out. Chromium starts a
// stack with the error's name and message; WebKit gives frames only.

const CODE_FRAME = /\/code\.js:(\d+):\d+/

/** The line of the first frame of the user's code in a stack text, or null. */
export function codeLine(stack) {
  return Number(CODE_FRAME.exec(typeof stack === 'string' ? stack : '')?.[1]) || null
}

function read(work, fallback) {
  try {
    return work()
  } catch {
    return fallback
  }
}

/** The line of the user's code where `error` was made, or null. */
export function errorLine(error) {
  return codeLine(read(() => error.stack, ''))
}

/** "Name: message" of an error, or how an uncaught non-error value reads. */
export function uncaughtText(value) {
  return read(() => {
    if (value instanceof Error) return `${value.name}: ${value.message}`
    return `Uncaught ${typeof value === 'string' ? `'${value}'` : String(value)}`
  }, 'Uncaught exception')
}

/** An error's text for a value tree: its header and the frames worth showing. `base` is the page's address. */
export function shownStack(error, base) {
  const head = read(() => `${error.name}: ${error.message}`, 'Error')
  const stack = read(() => error.stack, '')
  if (typeof stack !== 'string' || stack === '') return head
  const frames = stack
    .split('\n')
    .filter((frame) => frame !== '' && !frame.includes(`${base}runtime.js`))
    .map((frame) =>
      frame
        .split(base)
        .join('')
        .replace(/\bcode\.js:(\d+):\d+/g, 'line $1'),
    )
  return frames[0] === head ? frames.join('\n') : [head, ...frames.map((frame) => `    ${frame}`)].join('\n')
}

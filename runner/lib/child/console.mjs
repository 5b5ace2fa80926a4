// The user's console: every call becomes an entry tagged with the line of the
// user's call, instead of text on standard output. Plain JavaScript: browser
// runs' pages use it too, with their own `format` and `callerLine`.

const DIRECTIVE = /%[sdifjoOc]/g

/** A format string consumes its first arguments; the rest stay values. */
function formatArgs(args, format) {
  if (typeof args[0] !== 'string' || !args[0].includes('%')) return { text: null, rest: args }
  const used = (args[0].replace(/%%/g, '').match(DIRECTIVE) ?? []).length
  if (used === 0) return { text: null, rest: args }
  return { text: format(...args.slice(0, used + 1)), rest: args.slice(used + 1) }
}

/**
 * Replaces the console's methods. `report(entry)` takes `{ line, kind, values }`,
 * its line as `callerLine` gave it; `clear()` is called for `console.clear()`;
 * `serialize` makes value trees; `format(...args)` fills a format string;
 * `callerLine(above)` is the line of the user's code calling, or null, looking
 * at the frames past the function `above` (which calls it), or what stands
 * for that line until `report`'s owner reads it.
 */
export function captureConsole({ report, clear, serialize, format, callerLine }) {
  const counts = new Map()
  const timers = new Map()

  function emitArgs(kind, args) {
    const { text, rest } = formatArgs(args, format)
    const values = rest.map(serialize)
    if (text !== null) values.unshift({ t: 'string', v: text })
    report({ line: callerLine(emitArgs), kind, values })
  }

  const label = (value) => (value === undefined ? 'default' : String(value))
  const elapsed = (name) => `${name}: ${(performance.now() - timers.get(name)).toFixed(3)}ms`

  const methods = {
    log: (...args) => emitArgs('log', args),
    info: (...args) => emitArgs('log', args),
    debug: (...args) => emitArgs('log', args),
    dir: (value) => emitArgs('log', [value]),
    dirxml: (...args) => emitArgs('log', args),
    table: (data) => emitArgs('log', [data]),
    group: (...args) => {
      if (args.length) emitArgs('log', args)
    },
    groupCollapsed: (...args) => {
      if (args.length) emitArgs('log', args)
    },
    groupEnd: () => {},
    warn: (...args) => emitArgs('warn', args),
    error: (...args) => emitArgs('error-log', args),
    trace: (...args) => emitArgs('error-log', ['Trace:', ...args]),
    assert: (condition, ...args) => {
      if (!condition) emitArgs('error-log', ['Assertion failed', ...args])
    },
    count: (name) => {
      const key = label(name)
      counts.set(key, (counts.get(key) ?? 0) + 1)
      emitArgs('log', [`${key}: ${counts.get(key)}`])
    },
    countReset: (name) => counts.delete(label(name)),
    time: (name) => timers.set(label(name), performance.now()),
    timeLog: (name, ...args) => {
      const key = label(name)
      if (timers.has(key)) emitArgs('log', [elapsed(key), ...args])
    },
    timeEnd: (name) => {
      const key = label(name)
      if (!timers.has(key)) return
      emitArgs('log', [elapsed(key)])
      timers.delete(key)
    },
    clear: () => clear(),
  }
  Object.assign(console, methods)
}

// Console format strings in a browser run's page, filled the way Node.js
// fills them for Node runs: %s, %d, %i, %f, %j, %o, %O and %c (styles, which
// have no place in plain text, are dropped); "%%" is a percent sign.

function safely(convert, value) {
  try {
    return convert(value)
  } catch {
    return Object.prototype.toString.call(value)
  }
}

const DIRECTIVES = {
  s: (value) => (typeof value === 'bigint' ? `${value}n` : String(value)),
  d: (value) => (typeof value === 'bigint' ? `${value}n` : String(Number(value))),
  i: (value) => (typeof value === 'bigint' ? `${value}n` : String(parseInt(value, 10))),
  f: (value) => String(parseFloat(value)),
  j: (value) => JSON.stringify(value) ?? 'undefined',
  o: (value) => JSON.stringify(value) ?? String(value),
  O: (value) => JSON.stringify(value) ?? String(value),
  c: () => '',
}

/** The format string with its directives filled from `args`, in order. */
export function formatText(template, ...args) {
  let next = 0
  return String(template).replace(/%[sdifjoOc%]/g, (directive) => {
    if (directive === '%%') return '%'
    if (next >= args.length) return directive
    return safely(DIRECTIVES[directive[1]], args[next++])
  })
}

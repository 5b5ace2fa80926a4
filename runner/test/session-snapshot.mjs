// A whole session record as the page saves it, numbered by `n` so that tests
// can tell saves apart.
export const snapshot = (n) => ({
  version: 2,
  settings: { fontSize: n },
  env: [{ key: 'K', value: 'v' }],
  snippets: [],
  active: 'a',
  tabs: [
    { id: 'a', code: `x = ${n}\n`, name: '', filePath: null, dirty: false, mtime: null, cwd: null, runtime: 'node' },
  ],
  closed: [],
  seen: '1.0.0',
})

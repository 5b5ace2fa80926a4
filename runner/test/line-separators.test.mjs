// U+2028 and U+2029 are text like any other character: only a line feed
// ends a line that the programs exchange. Node's readline also ends lines at
// both, and JSON.stringify writes them raw.
import { test } from 'node:test'
import assert from 'node:assert/strict'
import { startEngine } from './engine-process.mjs'
import { runToEnd } from './run-driver.mjs'
import { snapshot } from './session-snapshot.mjs'
import { createLineSplitter } from '../lib/lines.mjs'

const SEPARATORS = [
  ['U+2028', '\u2028'],
  ['U+2029', '\u2029'],
  ['both', '\u2028\u2029'],
]
// A message cut in two is never answered: the case fails here instead.
const TIMEOUT_MS = 60_000

test(
  'runs whose code, environment or tab hold line separators give their results',
  { timeout: TIMEOUT_MS },
  async (t) => {
    const engine = await startEngine()
    t.after(() => engine.end())
    for (const [name, separator] of SEPARATORS) {
      const text = `a${separator}b`
      const cases = [
        ['code', `'${text}'.length`, {}, [String(text.length)]],
        ['environment value', 'process.env.V', { env: { V: text } }, [text]],
        ['tab name', '6 * 7', { tab: text }, ['42']],
      ]
      for (const [what, code, settings, results] of cases) {
        const entries = await runToEnd(engine, code, settings)
        assert.deepEqual(
          entries.map((e) => e.values?.[0].v ?? e.text),
          results,
          `${what}, ${name}`,
        )
      }
    }
  },
)

test('a session whose texts hold line separators is saved and loaded whole', { timeout: TIMEOUT_MS }, async (t) => {
  const engine = await startEngine()
  t.after(() => engine.end())
  for (const [name, separator] of SEPARATORS) {
    const text = `a${separator}b`
    const cases = [
      ['code', (state) => (state.tabs[0].code = text)],
      ['environment value', (state) => (state.env[0].value = text)],
      ['tab name', (state) => (state.tabs[0].name = text)],
      ['snippet', (state) => state.snippets.push({ id: 's', name: text, description: text, code: text })],
      ['file path', (state) => (state.tabs[0].filePath = `/tmp/${text}.js`)],
      ['settings string', (state) => (state.settings.theme = text)],
    ]
    for (const [what, change] of cases) {
      const state = snapshot(1)
      change(state)
      await engine.call('saveState', { state })
      assert.deepEqual(await engine.call('loadState'), state, `${what}, ${name}`)
    }
  }
})

test('the one line splitter ends lines at line feeds only, whatever the chunks', () => {
  const cases = [
    ['separators inside', ['a\u2028b\u2029c\n'], ['a\u2028b\u2029c']],
    [
      'a separator cut between chunks',
      [Buffer.from('a\u2028b\n').subarray(0, 2), Buffer.from('a\u2028b\n').subarray(2)],
      ['a\u2028b'],
    ],
    ['carriage returns stay', ['a\rb\r\n'], ['a\rb\r']],
    ['empty lines', ['\n\nx'], ['', '', 'x']],
  ]
  for (const [name, chunks, expected] of cases) {
    const lines = []
    const splitter = createLineSplitter({ onLine: (bytes) => void lines.push(bytes.toString('utf8')) })
    for (const chunk of chunks) splitter.write(Buffer.from(chunk))
    splitter.flush()
    assert.deepEqual(lines, expected, name)
  }
})

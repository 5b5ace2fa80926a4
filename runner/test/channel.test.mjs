import { test } from 'node:test'
import assert from 'node:assert/strict'
import { createRunProcessReader, runMessageParts } from '../lib/runs/channel.mjs'

const JOB = { code: 'const s = "é😀\u2028"\n\ns + `\n`\n', opts: { typescript: true }, cwd: null, env: {} }
const EXPAND = { t: 'expand', id: 3, ref: 'r1' }
const lineOf = (message) => JSON.stringify(message) + '\n'

/** The messages read from `bytes` when they arrive in chunks of `size` bytes. */
function readInChunks(bytes, size) {
  const read = []
  const reader = createRunProcessReader({
    onMessage: (message) => read.push(message),
    onUnreadable: () => read.push('unreadable'),
  })
  for (let at = 0; at < bytes.length; at += size) reader.write(bytes.subarray(at, at + size))
  return read
}

test('a run process reads its run whole, and the messages after it, however the bytes arrive', () => {
  const cases = [
    [
      'a run, then expansions',
      [...runMessageParts(JOB), lineOf(EXPAND), lineOf(EXPAND)],
      [{ t: 'run', ...JOB }, EXPAND, EXPAND],
    ],
    ['a run without code', runMessageParts({ ...JOB, code: '' }), [{ t: 'run', ...JOB, code: '' }]],
    ['a first message that is no run', [lineOf(EXPAND), lineOf(EXPAND)], [EXPAND, EXPAND]],
    ['a first line that is not JSON', ['{"t":\n', lineOf(EXPAND)], ['unreadable']],
  ]
  for (const [name, parts, expected] of cases) {
    const bytes = Buffer.from(parts.join(''))
    for (const size of [1, 2, 5, 64, bytes.length])
      assert.deepEqual(readInChunks(bytes, size), expected, `${name}, by ${size}`)
  }
})

import { test } from 'node:test'
import assert from 'node:assert/strict'
import { codeLine, shownStack } from '../lib/browser/page-stack.mjs'

const BASE = 'http://127.0.0.1:4000/0123456789abcdef0123456789abcdef/7/'

test("stacks show the user's lines without the page's secret address or the run-time's frames", () => {
  const error = (stack) => ({ name: 'TypeError', message: 'bad', stack })
  const cases = [
    // Chromium: a header, then frames.
    [
      `TypeError: bad\n    at f (${BASE}code.js:3:9)\n    at ${BASE}code.js:5:1\n    at run (${BASE}runtime.js:40:2)`,
      'TypeError: bad\n    at f (line 3)\n    at line 5',
      3,
    ],
    // WebKit: frames only, so the header is added.
    [
      `f@${BASE}code.js:3:9\nglobal code@${BASE}code.js:5:1\nrun@${BASE}runtime.js:40:2\n`,
      'TypeError: bad\n    f@line 3\n    global code@line 5',
      3,
    ],
    [
      `TypeError: bad\n    at g (${BASE}modules/m0.js:12:4)\n    at ${BASE}code.js:2:1`,
      'TypeError: bad\n    at g (modules/m0.js:12:4)\n    at line 2',
      2,
    ],
    ['', 'TypeError: bad', null],
  ]
  for (const [stack, shown, line] of cases) {
    assert.equal(shownStack(error(stack), BASE), shown)
    assert.equal(codeLine(stack), line)
  }
  const hostile = {
    get name() {
      throw new Error('no')
    },
    get stack() {
      throw new Error('no')
    },
  }
  assert.equal(shownStack(hostile, BASE), 'Error')
})

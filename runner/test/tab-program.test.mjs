import { test } from 'node:test'
import assert from 'node:assert/strict'
import { createTabProgram } from '../lib/code/tab-program.mjs'
import { createProgramReuse, prepareCode } from '../lib/code/reuse.mjs'
import { RUN_OPTIONS } from '../lib/runs/options.mjs'

const TYPED = Array.from({ length: 30 }, (_, i) => `const t${i}: number = ${i}\nt${i} + 1`).join('\n')
const EDITED = TYPED.replace('t14 + 1', 't14 + 1\nt14 * 3')
const PLAIN = { ...RUN_OPTIONS, typescript: false, jsx: false }

test('a run takes the code made ahead only for the same source and options, and only once', () => {
  // Each case: what was made ahead, then the run's source and options, and
  // whether the run took what was made ahead.
  const cases = [
    ['the same source and options', [TYPED, RUN_OPTIONS], [TYPED, RUN_OPTIONS], true],
    ['another source', [TYPED, RUN_OPTIONS], [EDITED, RUN_OPTIONS], false],
    ['other options', [TYPED, RUN_OPTIONS], [TYPED, PLAIN], false],
  ]
  for (const [name, ahead, run, taken] of cases) {
    const made = []
    const program = createTabProgram((source, opts) => {
      made.push(source)
      return { code: `${made.length}:${source}` }
    })
    program.prepareAhead(...ahead)
    assert.deepEqual(program.codeFor(...run), { code: `${taken ? 1 : 2}:${run[0]}` }, name)
    assert.equal(made.length, taken ? 1 : 2, name)
    // What was made ahead serves one run at most.
    program.codeFor(...run)
    assert.equal(made.length, taken ? 2 : 3, name)
  }
})

test('code made ahead and then edited again runs as the whole way makes it', () => {
  const whole = (source, opts) => prepareCode(source, opts, createProgramReuse())
  const program = createTabProgram()
  const steps = [
    ['ahead', TYPED],
    ['run', TYPED],
    ['ahead', EDITED],
    ['run', TYPED],
    ['ahead', TYPED.replace('t3 + 1', 'oops(')],
    ['run', EDITED],
  ]
  for (const [step, source] of steps) {
    if (step === 'ahead') program.prepareAhead(source, RUN_OPTIONS)
    else assert.deepEqual(program.codeFor(source, RUN_OPTIONS), whole(source, RUN_OPTIONS), `${step} ${source.length}`)
  }
})

import { test } from 'node:test'
import assert from 'node:assert/strict'
import { mkdtemp, readdir, utimes, writeFile } from 'node:fs/promises'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { createKeptPrograms } from '../lib/code/kept-programs.mjs'
import { RUN_OPTIONS } from '../lib/runs/options.mjs'

const SOURCE = 'const a: number = 1\na\n'
const CODE = 'const a = 1\n$rt.value(2,(a))\n'

async function savedIn(dir, tabs, settings = {}) {
  const kept = createKeptPrograms(dir, { makers: () => 'makers 1', ...settings })
  for (const [tab, source, code] of tabs) kept.put(tab, source, RUN_OPTIONS, code)
  await kept.save()
  return kept
}

test('a program kept by one engine is read by the next only for exactly the input it was made from', async () => {
  const dir = join(await mkdtemp(join(tmpdir(), 'tessik-kept-')), 'kept')
  await savedIn(dir, [['t1', SOURCE, CODE]])
  const next = createKeptPrograms(dir, { makers: () => 'makers 1' })
  const cases = [
    ['the same source and options', SOURCE, RUN_OPTIONS, next, CODE],
    ['another option', SOURCE, { ...RUN_OPTIONS, loopProtection: false }, next, null],
    ['one character more', SOURCE + ' ', RUN_OPTIONS, next, null],
    ['made by other code', SOURCE, RUN_OPTIONS, createKeptPrograms(dir, { makers: () => 'makers 2' }), null],
  ]
  for (const [name, source, options, kept, expected] of cases) assert.equal(kept.get(source, options), expected, name)
})

test('a save keeps the newest programs up to the limit, no forgotten tab and no stray file', async () => {
  const dir = join(await mkdtemp(join(tmpdir(), 'tessik-kept-')), 'kept')
  await savedIn(dir, [['old', 'old()', 'old()']])
  const [oldFile] = await readdir(dir)
  await utimes(join(dir, oldFile), new Date(2000, 0), new Date(2000, 0))
  await writeFile(join(dir, '.cut-short.tmp'), 'half a progr')
  const kept = createKeptPrograms(dir, { makers: () => 'makers 1', limit: 2 })
  kept.put('a', 'a()', RUN_OPTIONS, 'a()')
  kept.put('b', 'b()', RUN_OPTIONS, 'b()')
  kept.put('closed', 'c()', RUN_OPTIONS, 'c()')
  kept.forget('closed')
  await kept.save()
  assert.equal((await readdir(dir)).length, 2)
  assert.deepEqual(
    ['a()', 'b()', 'c()', 'old()'].map((source) => kept.get(source, RUN_OPTIONS)),
    ['a()', 'b()', null, null],
  )
})

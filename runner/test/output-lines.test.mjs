import { test } from 'node:test'
import assert from 'node:assert/strict'
import { createOutputLines } from '../lib/runs/output-lines.mjs'
import { isBareSpecifier, packageName } from '../lib/package-name.mjs'

test('raw output is cut into lines, whatever the chunks', () => {
  const euro = Buffer.from('€')
  const cases = [
    ['lines across chunks', [Buffer.from('a\nb'), Buffer.from('c\r\nd')], ['a', 'bc', 'd']],
    [
      'a character split between chunks',
      [euro.subarray(0, 1), Buffer.concat([euro.subarray(1), Buffer.from('\n')])],
      ['€'],
    ],
    [
      'a line without end is passed on in parts',
      [Buffer.from('x'.repeat(25000))],
      ['x'.repeat(10000), 'x'.repeat(10000), 'x'.repeat(5000)],
    ],
    ['an empty line stays', [Buffer.from('\n\n')], ['', '']],
  ]
  for (const [name, chunks, expected] of cases) {
    const lines = []
    const splitter = createOutputLines((line) => lines.push(line))
    for (const chunk of chunks) splitter.write(chunk)
    splitter.flush()
    assert.deepEqual(lines, expected, name)
  }
})

test('a line handler may flush the splitter it is called from', () => {
  const lines = []
  const splitter = createOutputLines((line) => {
    lines.push(line)
    splitter.flush()
  })
  splitter.write(Buffer.from('a\nb\nrest'))
  splitter.flush()
  assert.deepEqual(lines, ['a', 'b\nrest'])
})

test('package names of import specifiers', () => {
  const cases = [
    ['lodash', true, 'lodash'],
    ['lodash/fp', true, 'lodash'],
    ['@scope/pkg/deep/file.js', true, '@scope/pkg'],
    ['./local', false],
    ['../up', false],
    ['/abs/path', false],
    ['node:fs', false],
    ['file:///x.js', false],
  ]
  for (const [specifier, bare, name] of cases) {
    assert.equal(isBareSpecifier(specifier), bare, specifier)
    if (bare) assert.equal(packageName(specifier), name, specifier)
  }
})

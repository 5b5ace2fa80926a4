import { test } from 'node:test'
import assert from 'node:assert/strict'
import { mkdir, mkdtemp, writeFile } from 'node:fs/promises'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { isBundledNode, npmProgram } from '../lib/bundled-node.mjs'

test('npm is the one shipped beside the engine’s node only when the engine runs on that node', async () => {
  const resources = await mkdtemp(join(tmpdir(), 'tessik-resources-'))
  const bin = join(resources, 'node', 'bin')
  const shipped = join(bin, 'node')
  const withoutNpm = await mkdtemp(join(tmpdir(), 'tessik-resources-'))
  await mkdir(bin, { recursive: true })
  await writeFile(join(bin, 'npm'), '')

  const cases = [
    ['the shipped node, npm beside it', shipped, resources, true, { file: shipped, args: [join(bin, 'npm')] }],
    ['a node elsewhere', '/usr/bin/node', resources, false, { file: 'npm', args: [] }],
    ['a node in a folder below node/bin', join(bin, 'x', 'node'), resources, false, { file: 'npm', args: [] }],
    [
      'the shipped node with no npm beside it',
      join(withoutNpm, 'node', 'bin', 'node'),
      withoutNpm,
      true,
      { file: 'npm', args: [] },
    ],
  ]
  for (const [name, execPath, resourceDir, bundled, program] of cases) {
    assert.equal(isBundledNode(execPath, resourceDir), bundled, name)
    assert.deepEqual(npmProgram(execPath, resourceDir), program, name)
  }
})

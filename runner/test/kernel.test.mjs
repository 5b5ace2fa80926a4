import { test } from 'node:test'
import assert from 'node:assert/strict'
import { spawn } from 'node:child_process'

test('the engine exits when its input ends', async () => {
  const child = spawn(process.execPath, [new URL('../kernel.mjs', import.meta.url).pathname], { stdio: ['pipe', 'pipe', 'inherit'] })
  child.stdin.end()
  const code = await new Promise((resolve) => child.on('exit', resolve))
  assert.equal(code, 0)
})

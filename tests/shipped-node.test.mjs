// The built program runs its engine on the Node.js it ships, whatever the system
// has: with no node on PATH at all it shows the welcome program's results, and its
// engine reports the pinned Node.js and the npm shipped beside it, not an npm found
// first on PATH.
import { describe, it } from 'node:test'
import assert from 'node:assert/strict'
import { chmodSync, writeFileSync } from 'node:fs'
import { join } from 'node:path'
import { pinnedVersions, tempDir, useApp, welcomeResults } from './harness.mjs'

// A PATH that holds only an npm of the system's, which must not be the one asked.
function systemNpmOnly() {
  const bin = tempDir('tessik-no-node-')
  writeFileSync(join(bin, 'npm'), '#!/bin/sh\necho 0.0.0-system\n')
  chmodSync(join(bin, 'npm'), 0o755)
  return bin
}

describe('the shipped Node.js', () => {
  const running = useApp(() => ({ windowManager: false, env: { PATH: systemNpmOnly() } }))

  it('runs the engine with no node on PATH and shows the welcome results', async () => {
    const { app } = running
    const groups = await welcomeResults(app)
    assert.deepEqual(
      groups.map((group) => group.line),
      [4, 6, 8, 10],
    )
    assert.match(groups[0].text, /dish: 'cake'/)
  })

  it('reports the pinned Node.js and the npm shipped beside it', async () => {
    const { app } = running
    await app.waitFor('the page shell', () => app.execute('return Boolean(window.tessikShell)'))
    const about = await app.evaluate('window.tessikShell.callKernel("about")')
    const { node, npm, bundled } = about.value
    assert.deepEqual({ node, npm, bundled }, { ...pinnedVersions(), bundled: true })
  })
})

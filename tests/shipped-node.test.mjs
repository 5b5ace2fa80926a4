// The built program runs its engine on the Node.js it ships, whatever the system
// has: with no node on PATH at all it shows the welcome program's results, and its
// engine reports the pinned Node.js and the npm shipped beside it, not an npm found
// first on PATH.
import { after, before, describe, it } from 'node:test'
import assert from 'node:assert/strict'
import { chmodSync, writeFileSync } from 'node:fs'
import { join } from 'node:path'
import { launch, pinnedVersions, startDisplay, tempDir } from './harness.mjs'
import { welcomeResults } from './page-probe.mjs'

describe('the shipped Node.js', () => {
  let display
  let app
  before(async () => {
    // PATH holds only an npm of the system's that must not be the one asked.
    const bin = tempDir('tessik-no-node-')
    writeFileSync(join(bin, 'npm'), '#!/bin/sh\necho 0.0.0-system\n')
    chmodSync(join(bin, 'npm'), 0o755)
    display = await startDisplay()
    app = await launch({ display, env: { LANGUAGE: 'en', PATH: bin } })
  })
  after(async () => {
    await app?.close()
    await display?.stop()
  })

  it('runs the engine with no node on PATH and shows the welcome results', async () => {
    const groups = await welcomeResults(app)
    assert.deepEqual(
      groups.map((group) => group.line),
      [4, 6, 8, 10],
    )
    assert.match(groups[0].text, /dish: 'cake'/)
  })

  it('reports the pinned Node.js and the npm shipped beside it', async () => {
    await app.waitFor('the page shell', () => app.execute('return Boolean(window.tessikShell)'))
    const about = await app.evaluate('window.tessikShell.callKernel("about")')
    const { node, npm, bundled } = about.value
    assert.deepEqual({ node, npm, bundled }, { ...pinnedVersions(), bundled: true })
  })
})

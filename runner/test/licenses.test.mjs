import { test } from 'node:test'
import assert from 'node:assert/strict'
import { execFileSync } from 'node:child_process'
import { mkdir, mkdtemp, readFile, writeFile } from 'node:fs/promises'
import { tmpdir } from 'node:os'
import { join } from 'node:path'

const SCRIPT = new URL('../build-tools/licenses.mjs', import.meta.url).pathname

async function fakePackage(root, name, files) {
  const folder = join(root, 'node_modules', name)
  await mkdir(folder, { recursive: true })
  await writeFile(join(folder, 'package.json'), JSON.stringify({ name, version: '1.2.3', license: 'MIT' }))
  for (const [file, text] of Object.entries(files)) await writeFile(join(folder, file), text)
}

test('the licence file lists shipped packages once each, without development-only ones', async () => {
  const root = await mkdtemp(join(tmpdir(), 'tessik-licenses-'))
  const lock = {
    packages: {
      '': {},
      'node_modules/shipped': {},
      'node_modules/@scope/bare': {},
      'node_modules/tooling': { dev: true },
      'node_modules/other-platform': { optional: true },
    },
  }
  await writeFile(join(root, 'package-lock.json'), JSON.stringify(lock))
  await fakePackage(root, 'shipped', { 'LICENSE.md': 'Shipped licence text', 'index.js': '' })
  await fakePackage(root, '@scope/bare', {})
  await fakePackage(root, 'tooling', { LICENSE: 'Tooling licence text' })
  const out = join(root, 'generated', 'licenses.txt')
  // The same folder twice: a package shared by the page and the engine is listed once.
  execFileSync(process.execPath, [SCRIPT, out, root, root])
  const text = await readFile(out, 'utf8')
  assert.match(text, /^@scope\/bare 1\.2\.3 \(MIT\)\n\nLicense: MIT \(the package holds no license file\)\./)
  assert.match(text, /shipped 1\.2\.3 \(MIT\)\n\nShipped licence text\n/)
  assert.equal(text.match(/shipped 1\.2\.3/g).length, 1)
  assert.doesNotMatch(text, /Tooling|other-platform/)
})

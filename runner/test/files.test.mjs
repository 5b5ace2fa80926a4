import { test, before, after } from 'node:test'
import assert from 'node:assert/strict'
import { execFileSync } from 'node:child_process'
import { chmod, mkdir, mkdtemp, readFile, readdir, stat, symlink, writeFile, lstat, rm } from 'node:fs/promises'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { startEngine } from './engine-process.mjs'

let engine
let dir

before(async () => {
  engine = await startEngine()
  dir = await mkdtemp(join(tmpdir(), 'tessik-files-'))
})
after(async () => {
  await engine.end()
  await rm(dir, { recursive: true, force: true })
})

async function failure(method, params) {
  const answer = await engine.request(method, params)
  assert.ok('error' in answer, `${method} ${JSON.stringify(params)} should fail`)
  assert.equal(typeof answer.error, 'string')
  return answer
}

test('readFile gives the text, the normalised path and a stamp', async () => {
  const file = join(dir, 'read.ts')
  await writeFile(file, 'let a = "é"\n')
  const answer = await engine.call('readFile', { path: `${dir}//./read.ts` })
  assert.equal(answer.path, file)
  assert.equal(answer.text, 'let a = "é"\n')
  assert.ok(Number.isSafeInteger(answer.mtime))
})

// A FIFO that blocked the engine would hang this test: the time limit turns that into a failure.
test('readFile refuses what is not a small regular file', { timeout: 10_000 }, async () => {
  const fifo = join(dir, 'pipe')
  execFileSync('mkfifo', [fifo])
  const big = join(dir, 'big.txt')
  await writeFile(big, Buffer.alloc(6 * 1024 * 1024, 97))
  const loop = join(dir, 'loop.js')
  await symlink('loop.js', loop)
  const cases = [
    [fifo, 'eNotFile'],
    [dir, 'eNotFile'],
    ['/dev/zero', 'eNotFile'],
    [big, 'eTooBig'],
    [join(dir, 'missing.js'), 'eNotFound'],
    [join(big, 'below-a-file'), 'eNotDirectory'],
    [loop, 'eLinkLoop'],
  ]
  for (const [path, id] of cases) {
    const answer = await failure('readFile', { path })
    assert.equal(answer.msg?.id, id, path)
  }
  for (const params of [{ path: 'relative.js' }, { path: '' }, {}, { path: 7 }, { path: '/a\0b' }]) {
    const answer = await failure('readFile', params)
    assert.equal(answer.msg, undefined)
  }
})

test(
  'readFile of an unreadable file answers eNoAccess',
  { skip: process.getuid() === 0 && 'root reads every file' },
  async () => {
    const file = join(dir, 'secret.txt')
    await writeFile(file, 'x')
    await chmod(file, 0)
    assert.equal((await failure('readFile', { path: file })).msg.id, 'eNoAccess')
  },
)

test('writeFile checks the stamp unless forced or exporting', async () => {
  const file = join(dir, 'tab.js')
  await writeFile(file, 'one')
  const { mtime } = await engine.call('readFile', { path: file })
  // Another program changes the file within the same clock tick, same size.
  await writeFile(file, 'two')

  const conflict = await engine.call('writeFile', { path: file, text: 'mine', mtime })
  assert.equal(conflict.conflict, true)
  assert.equal(await readFile(file, 'utf8'), 'two')

  const fresh = (await engine.call('readFile', { path: file })).mtime
  const saved = await engine.call('writeFile', { path: file, text: 'mine', mtime: fresh })
  assert.deepEqual(saved, { path: file, mtime: saved.mtime, conflict: false })
  assert.equal(await readFile(file, 'utf8'), 'mine')
  // The answered stamp is the one a later save is checked against.
  assert.equal((await engine.call('writeFile', { path: file, text: 'again', mtime: saved.mtime })).conflict, false)

  await writeFile(file, 'theirs')
  assert.equal((await engine.call('writeFile', { path: file, text: 'forced', force: true })).conflict, false)
  assert.equal(await readFile(file, 'utf8'), 'forced')
  await engine.call('writeFile', { path: file, text: 'exported' })
  assert.equal(await readFile(file, 'utf8'), 'exported')
})

test('writeFile with mtime null writes a new file but asks before replacing one', async () => {
  const fresh = join(dir, 'new.js')
  assert.equal((await engine.call('writeFile', { path: fresh, text: 'a', mtime: null })).conflict, false)
  assert.equal(await readFile(fresh, 'utf8'), 'a')
  assert.equal((await engine.call('writeFile', { path: fresh, text: 'b', mtime: null })).conflict, true)
  assert.equal(await readFile(fresh, 'utf8'), 'a')
})

test('writeFile with a stamp whose file is gone is a conflict', async () => {
  const file = join(dir, 'gone.js')
  await writeFile(file, 'x')
  const { mtime } = await engine.call('readFile', { path: file })
  await rm(file)
  assert.equal((await engine.call('writeFile', { path: file, text: 'y', mtime })).conflict, true)
  await assert.rejects(stat(file))
})

test('writeFile keeps the mode, writes through symbolic links and leaves no temporary file', async () => {
  const folder = await mkdtemp(join(dir, 'keep-'))
  const real = join(folder, 'script.sh')
  await writeFile(real, 'echo 1\n')
  await chmod(real, 0o751)
  const link = join(folder, 'link.sh')
  await symlink('script.sh', link)
  const dangling = join(folder, 'dangling.js')
  await symlink('made-by-write.js', dangling)

  const { mtime } = await engine.call('readFile', { path: link })
  const answer = await engine.call('writeFile', { path: link, text: 'echo 2\n', mtime })
  assert.equal(answer.path, link)
  assert.equal(await readFile(real, 'utf8'), 'echo 2\n')
  assert.equal((await stat(real)).mode & 0o777, 0o751)
  assert.ok((await lstat(link)).isSymbolicLink())

  await engine.call('writeFile', { path: dangling, text: 'z' })
  assert.ok((await lstat(dangling)).isSymbolicLink())
  assert.equal(await readFile(join(folder, 'made-by-write.js'), 'utf8'), 'z')
  assert.deepEqual((await readdir(folder)).sort(), ['dangling.js', 'link.sh', 'made-by-write.js', 'script.sh'])
})

test('writeFile refuses bad targets and parameters', async () => {
  const loop = join(dir, 'write-loop.js')
  await symlink('write-loop.js', loop)
  const cases = [
    [{ path: dir, text: 'x' }, 'eNotFile'],
    [{ path: loop, text: 'x' }, 'eLinkLoop'],
    [{ path: join(dir, 'no-folder', 'a.js'), text: 'x' }, 'eNotFound'],
    [{ path: 'a.js', text: 'x' }, undefined],
    [{ path: join(dir, 'b.js') }, undefined],
    [{ path: join(dir, 'b.js'), text: 'x', mtime: '12' }, undefined],
    [{ path: join(dir, 'b.js'), text: 'x', force: 'yes' }, undefined],
  ]
  for (const [params, id] of cases) {
    assert.equal((await failure('writeFile', params)).msg?.id, id, JSON.stringify(params))
  }
  await assert.rejects(stat(join(dir, 'b.js')))
})

test('directory answers the normalised path of a folder', async () => {
  const folder = join(dir, 'work')
  await mkdir(folder)
  await writeFile(join(folder, 'f.txt'), '')
  assert.equal(await engine.call('directory', { path: `${folder}/../work/` }), folder)
  const cases = [
    [join(folder, 'f.txt'), 'eNotDirectory'],
    [join(folder, 'nothing'), 'eNotFound'],
  ]
  for (const [path, id] of cases) assert.equal((await failure('directory', { path })).msg?.id, id)
  assert.equal((await failure('directory', { path: 'work' })).msg, undefined)
})

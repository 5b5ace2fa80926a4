import { test, before, after } from 'node:test'
import assert from 'node:assert/strict'
import { access, chmod, mkdtemp, readFile, writeFile } from 'node:fs/promises'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { startEngine } from './engine-process.mjs'
import { startFixtureRegistry, startSilentServer } from './fixture-registry.mjs'

const MARKER = 'postinstall-ran'

const fixture = (version, extra = {}) => ({
  manifest: {
    name: 'fixture',
    version,
    description: 'A package for tests',
    main: 'index.js',
    types: 'lib/index.d.ts',
    scripts: { postinstall: `node -e "require('fs').writeFileSync('${MARKER}', '')"` },
    ...extra,
  },
  files: {
    'index.js': 'exports.greet = (name) => `hello ${name}`\n',
    'lib/index.d.ts': 'export declare function greet(name: string): string\n',
    'lib/extra.d.mts': 'export declare const extra: number\n',
    'node_modules/inner/index.d.ts': 'export {}\n',
  },
})

let registry
before(async () => {
  registry = await startFixtureRegistry([
    fixture('1.0.0'),
    fixture('1.1.0'),
    { manifest: { name: 'untyped', version: '2.0.0', main: 'index.js' }, files: { 'index.js': 'exports.x = 1\n' } },
    {
      manifest: { name: '@types/untyped', version: '2.0.0', types: 'index.d.ts' },
      files: { 'index.d.ts': 'export declare const x: number\n' },
    },
  ])
})
after(() => registry.close())

/** An engine using the fixture registry, ended with the test `t` whatever its outcome. */
async function engineWith(t, env = {}) {
  const engine = await startEngine({ env: { ...registry.env, ...env } })
  t.after(() => engine.end())
  return engine
}

async function failureId(engine, method, params) {
  const answer = await engine.request(method, params)
  assert.ok('error' in answer, `${method} ${JSON.stringify(params)} should fail`)
  return answer.msg?.id
}

const exists = (path) =>
  access(path).then(
    () => true,
    () => false,
  )

/** A folder holding an `npm` that only records that it was started. */
async function recordingNpm() {
  const bin = await mkdtemp(join(tmpdir(), 'tessik-npm-'))
  const record = join(bin, 'started')
  await writeFile(
    join(bin, 'npm'),
    `#!${process.execPath}\nrequire('fs').appendFileSync(${JSON.stringify(record)}, JSON.stringify(process.argv.slice(2)) + '\\n')\n`,
  )
  await chmod(join(bin, 'npm'), 0o755)
  return {
    path: `${bin}:${process.env.PATH}`,
    started: () =>
      readFile(record, 'utf8').then(
        (text) => text,
        () => '',
      ),
  }
}

test('an installed package is listed and imported by Node runs; install scripts run only when allowed', async (t) => {
  const engine = await engineWith(t)
  assert.deepEqual(await engine.call('packages'), [])
  const list = await engine.call('installPackage', { spec: 'fixture@1.0.0', scripts: false })
  assert.deepEqual(list, [{ name: 'fixture', version: '1.0.0', description: 'A package for tests' }])
  assert.deepEqual(await engine.call('packages'), list)
  const installed = join(engine.dataDir, 'packages', 'node_modules', 'fixture')
  assert.equal(await exists(join(installed, MARKER)), false)

  const run = { op: 'run', tab: 't1', runId: 1, opts: {}, runtime: 'node', lang: 'en', env: {} }
  const code = 'import { greet } from "fixture"\ngreet("esm")\nrequire("fixture").greet("cjs")'
  const entries = []
  const done = engine.next((msg) => {
    if (msg.ev === 'entry') entries.push(msg)
    return msg.ev === 'done'
  })
  engine.send({ ...run, code })
  await done
  assert.deepEqual(
    entries.map((entry) => [entry.line, entry.values?.[0]?.v ?? entry.text]),
    [
      [2, 'hello esm'],
      [3, 'hello cjs'],
    ],
  )

  const updated = await engine.call('installPackage', { spec: 'fixture@latest', scripts: false })
  assert.equal(updated[0].version, '1.1.0')

  const allowing = await engineWith(t)
  await allowing.call('installPackage', { spec: 'fixture@1.0.0', scripts: true })
  assert.equal(await exists(join(allowing.dataDir, 'packages', 'node_modules', 'fixture', MARKER)), true)
})

test('specs that are not registry packages are refused before npm starts', async (t) => {
  const npm = await recordingNpm()
  const engine = await engineWith(t, { PATH: npm.path })
  const specs = [
    '-x',
    '--registry=http://evil/',
    'file:../a',
    'git+ssh://h/r',
    'https://x/y.tgz',
    '../a',
    '/abs',
    '~/home',
    'user/repo',
    'github:user/repo',
    'fixture@file:../a',
    'fixture@npm:other',
    'fixture@user/repo',
    'fixture@git+https://h/r',
    'fixture@.dir',
    'fixture@1.0.tgz',
    'local.tgz',
    'a.tar.gz',
    'fixture@',
    '@scope',
    '@/x',
    '',
    ' fixture',
    'fixture@ 1',
    'fix ture',
    '.hidden',
    '_under',
  ]
  for (const spec of specs) {
    assert.equal(await failureId(engine, 'installPackage', { spec, scripts: false }), 'eBadName', spec)
  }
  for (const name of ['../x', '-x', 'fixture/../../x', '@types/../../x']) {
    assert.equal(await failureId(engine, 'removePackage', { name }), 'eBadName', name)
    assert.equal(await failureId(engine, 'packageTypes', { name }), 'eBadName', name)
  }
  assert.equal(await npm.started(), '')

  // Accepted forms do reach npm, after every option.
  for (const spec of [
    'fixture',
    'fixture@1.0.0',
    'fixture@^1 || 2',
    'fixture@>=1 <2',
    'fixture@next',
    '@scope/pkg@1.x',
    'JSONStream',
  ]) {
    await engine.request('installPackage', { spec, scripts: false })
  }
  // Beside each install npm's ping asks whether the registry answers.
  const calls = (await npm.started())
    .trim()
    .split('\n')
    .map((line) => JSON.parse(line))
    .filter((args) => args.includes('install'))
  assert.deepEqual(
    calls.map((args) => args.slice(-2)),
    [
      ['--', 'fixture'],
      ['--', 'fixture@1.0.0'],
      ['--', 'fixture@^1 || 2'],
      ['--', 'fixture@>=1 <2'],
      ['--', 'fixture@next'],
      ['--', '@scope/pkg@1.x'],
      ['--', 'JSONStream'],
    ],
  )
  assert.ok(calls.every((args) => args.includes('--ignore-scripts')))
})

test("npm's failures reach the page as messages", async (t) => {
  const engine = await engineWith(t)
  const answer = await engine.request('installPackage', { spec: 'nothere', scripts: false })
  assert.deepEqual(answer.msg, { id: 'eNoPackage', args: { spec: 'nothere' } })
  assert.equal(answer.error, 'Package not found: nothere')
  assert.deepEqual((await engine.request('installPackage', { spec: 'fixture@9.9.9', scripts: false })).msg, {
    id: 'eNoVersion',
    args: { spec: 'fixture@9.9.9' },
  })
  assert.equal(await failureId(engine, 'removePackage', { name: 'fixture' }), 'eNoPackage')
  assert.equal(await failureId(engine, 'packageTypes', { name: 'fixture' }), 'eNoPackage')
  assert.deepEqual(await engine.call('packages'), [])

  const offline = await engineWith(t, { npm_config_registry: 'http://127.0.0.1:9/' })
  assert.equal(await failureId(offline, 'installPackage', { spec: 'fixture', scripts: false }), 'eOffline')
  assert.equal(await failureId(offline, 'searchPackages', { text: 'fixture' }), 'eOffline')

  const without = await engineWith(t, { PATH: '/nonexistent' })
  assert.equal(await failureId(without, 'installPackage', { spec: 'fixture', scripts: false }), 'eNpmMissing')
})

test('a registry that cannot be reached is named as such, for search and install alike', async (t) => {
  const silent = await startSilentServer()
  t.after(() => silent.close())
  // npm's own retries are left on, as the user has them.
  for (const url of ['http://127.0.0.1:9/', silent.url]) {
    const engine = await engineWith(t, { npm_config_registry: url, npm_config_fetch_retries: '2' })
    for (const [method, params] of [
      ['searchPackages', { text: 'fixture' }],
      ['installPackage', { spec: 'fixture', scripts: false }],
    ]) {
      assert.equal(await failureId(engine, method, params), 'eOffline', `${method} from ${url}`)
    }
    assert.deepEqual(await engine.call('packages'), [])
  }
})

test('a registry without a search says so, and still installs', async (t) => {
  const plain = await startFixtureRegistry([fixture('1.0.0')], { search: false })
  t.after(() => plain.close())
  const engine = await engineWith(t, plain.env)
  assert.equal(await failureId(engine, 'searchPackages', { text: 'fixture' }), 'eNoSearch')
  assert.deepEqual(await engine.call('installPackage', { spec: 'fixture@1.0.0', scripts: false }), [
    { name: 'fixture', version: '1.0.0', description: 'A package for tests' },
  ])
})

test('packageTypes gives the declarations under file:///node_modules/<name>/, or its @types package', async (t) => {
  const engine = await engineWith(t)
  await engine.call('installPackage', { spec: 'fixture@1.0.0', scripts: false })
  await engine.call('installPackage', { spec: 'untyped', scripts: false })
  await engine.call('installPackage', { spec: '@types/untyped', scripts: false })

  const files = await engine.call('packageTypes', { name: 'fixture' })
  assert.deepEqual(files.map((file) => file.filePath).sort(), [
    'file:///node_modules/fixture/lib/extra.d.mts',
    'file:///node_modules/fixture/lib/index.d.ts',
    'file:///node_modules/fixture/package.json',
  ])
  assert.equal(
    files.find((file) => file.filePath.endsWith('index.d.ts')).content,
    'export declare function greet(name: string): string\n',
  )

  const borrowed = await engine.call('packageTypes', { name: 'untyped' })
  assert.deepEqual(borrowed.map((file) => file.filePath).sort(), [
    'file:///node_modules/@types/untyped/index.d.ts',
    'file:///node_modules/@types/untyped/package.json',
  ])

  const list = await engine.call('removePackage', { name: 'untyped' })
  assert.deepEqual(
    list.map((info) => info.name),
    ['@types/untyped', 'fixture'],
  )
})

test('search asks the registry with the text as typed, never as an option', async (t) => {
  const engine = await engineWith(t)
  const found = await engine.call('searchPackages', { text: 'fixt' })
  assert.deepEqual(found, [{ name: 'fixture', version: '1.1.0', description: 'A package for tests' }])
  assert.deepEqual(await engine.call('searchPackages', { text: '--registry=http://127.0.0.1:9/' }), [])
  const asked = registry.requests
    .filter((url) => url.startsWith('/-/v1/search'))
    .map((url) => new URL(url, 'http://x').searchParams.get('text'))
  assert.deepEqual(asked.slice(-2), ['fixt', '--registry=http://127.0.0.1:9/'])
  assert.deepEqual(await engine.call('searchPackages', { text: '   ' }), [])
})

// A package registry on 127.0.0.1 made for one test file: packuments and
// tarballs packed by npm from small package folders, and a search endpoint.
// npm is pointed at it through its environment, with a private cache and user
// configuration, so no test ever reaches the public registry.
import { execFile } from 'node:child_process'
import { createServer } from 'node:http'
import { createServer as createTcpServer } from 'node:net'
import { mkdir, mkdtemp, readFile, writeFile } from 'node:fs/promises'
import { tmpdir } from 'node:os'
import { dirname, join } from 'node:path'
import { promisify } from 'node:util'

const run = promisify(execFile)

/** Packs `{ manifest, files }` with npm; answers the tarball's bytes and its checksums. */
async function pack(workDir, { manifest, files = {} }) {
  const folder = join(workDir, 'src', manifest.name, manifest.version)
  for (const [name, text] of Object.entries({ ...files, 'package.json': JSON.stringify(manifest) })) {
    await mkdir(dirname(join(folder, name)), { recursive: true })
    await writeFile(join(folder, name), text)
  }
  const out = join(workDir, 'out')
  await mkdir(out, { recursive: true })
  const { stdout } = await run('npm', ['pack', '--json', '--ignore-scripts', '--pack-destination', out], {
    cwd: folder,
    env: { ...process.env, npm_config_cache: join(workDir, 'cache'), npm_config_userconfig: join(workDir, 'npmrc') },
  })
  const [{ filename, shasum, integrity }] = JSON.parse(stdout)
  return { bytes: await readFile(join(out, filename)), shasum, integrity }
}

/**
 * Starts the registry with `packages`, a list of `{ manifest, files }` (one
 * per version); without `search` it answers its search address with "not
 * found", as some registries do. Answers `{ url, env, requests, close() }`:
 * `env` holds the npm settings a process needs to use this registry,
 * `requests` every path asked.
 */
export async function startFixtureRegistry(packages, { search = true } = {}) {
  const workDir = await mkdtemp(join(tmpdir(), 'tessik-registry-'))
  await writeFile(join(workDir, 'npmrc'), '')
  const packuments = new Map()
  const tarballs = new Map()
  const requests = []
  const server = createServer((request, response) => {
    const path = decodeURIComponent(new URL(request.url, 'http://x').pathname)
    requests.push(request.url)
    if (path === '/-/v1/search' && search) return answerSearch(request, response)
    const body = packuments.get(path.slice(1)) ?? tarballs.get(path)
    if (!body) {
      response.writeHead(404, { 'content-type': 'application/json' })
      return response.end('{"error":"Not found"}')
    }
    const json = !Buffer.isBuffer(body)
    response.writeHead(200, { 'content-type': json ? 'application/json' : 'application/octet-stream' })
    response.end(json ? JSON.stringify(body) : body)
  })

  function answerSearch(request, response) {
    const text = new URL(request.url, 'http://x').searchParams.get('text') ?? ''
    const objects = [...packuments.values()]
      .filter((doc) => doc.name.includes(text))
      .map((doc) => ({
        package: { ...doc.versions[doc['dist-tags'].latest], maintainers: [], date: '2026-01-01T00:00:00.000Z' },
      }))
    response.writeHead(200, { 'content-type': 'application/json' })
    response.end(JSON.stringify({ objects, total: objects.length, time: new Date().toUTCString() }))
  }

  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve))
  const url = `http://127.0.0.1:${server.address().port}/`

  for (const entry of packages) {
    const { manifest } = entry
    const { bytes, shasum, integrity } = await pack(workDir, entry)
    const tarballPath = `/${manifest.name}/-/${manifest.name.replace(/^@[^/]+\//, '')}-${manifest.version}.tgz`
    tarballs.set(tarballPath, bytes)
    const doc = packuments.get(manifest.name) ?? { name: manifest.name, 'dist-tags': {}, versions: {} }
    doc.versions[manifest.version] = { ...manifest, dist: { tarball: url + tarballPath.slice(1), shasum, integrity } }
    doc['dist-tags'].latest = manifest.version
    packuments.set(manifest.name, doc)
  }

  return {
    url,
    requests,
    env: {
      npm_config_registry: url,
      npm_config_cache: join(workDir, 'cache'),
      npm_config_userconfig: join(workDir, 'npmrc'),
      npm_config_update_notifier: 'false',
      npm_config_fetch_retries: '0',
    },
    close: () => new Promise((resolve) => server.close(resolve)),
  }
}

/**
 * A server on 127.0.0.1 that takes connections and never answers, as a
 * registry behind a dead network would not: answers `{ url, close() }`.
 */
export async function startSilentServer() {
  const sockets = new Set()
  const server = createTcpServer((socket) => sockets.add(socket))
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve))
  return {
    url: `http://127.0.0.1:${server.address().port}/`,
    close() {
      for (const socket of sockets) socket.destroy()
      return new Promise((resolve) => server.close(resolve))
    },
  }
}

import { describe, expect, it } from 'vitest'
import { TypeService, nodeLibs, webLibs, type TypeFile } from './typeService'

const off = { autocomplete: false, hoverInfo: false, signatures: false, linting: false }
const hover = { ...off, hoverInfo: true }

function deferred<T>() {
  let resolve!: (value: T) => void
  let reject!: (error: unknown) => void
  const promise = new Promise<T>((res, rej) => ((resolve = res), (reject = rej)))
  return { promise, resolve, reject }
}

const file = (filePath: string, content = filePath): TypeFile => ({ filePath, content })
const settle = () => new Promise((resolve) => setTimeout(resolve, 0))

/** A fake engine: each packageTypes call waits until the test answers it. */
function setup(
  nodeTypes: () => Promise<TypeFile[]> = async () => [file('file:///node_modules/@types/node/index.d.ts')],
) {
  const calls = { libs: [] as string[][], diagnostics: [] as unknown[], extraLibs: [] as TypeFile[][] }
  const requests: { name: string; answer: ReturnType<typeof deferred<TypeFile[]>> }[] = []
  const service = new TypeService({
    defaults: {
      setLibs: (libs) => calls.libs.push(libs),
      setDiagnostics: (options) => calls.diagnostics.push(options),
      setExtraLibs: (libs) => calls.extraLibs.push(libs),
    },
    packageTypes(name) {
      const answer = deferred<TypeFile[]>()
      requests.push({ name, answer })
      return answer.promise
    },
    loadNodeTypes: nodeTypes,
  })
  const published = () => calls.extraLibs.at(-1)?.map((f) => f.filePath)
  return { service, calls, requests, published }
}

describe('TypeService', () => {
  it('loads nothing and asks nothing while every type feature is off', async () => {
    const { service, calls, requests } = setup()
    service.setTypeFeatures(off)
    service.syncPackageTypes(['lodash@4.17.21'])
    await settle()
    expect(requests).toEqual([])
    expect(calls.extraLibs).toEqual([])
    expect(calls.diagnostics).toEqual([
      {
        noSemanticValidation: true,
        noSyntaxValidation: true,
        noSuggestionDiagnostics: true,
        diagnosticCodesToIgnore: [2307, 2792, 7016, 2875],
      },
    ])
  })

  it('turning a feature on fetches the remembered packages but leaves the Node.js typings to the worker', async () => {
    let loads = 0
    const { service, requests, published } = setup(async () => {
      loads += 1
      return [file('file:///node_modules/@types/node/index.d.ts')]
    })
    service.syncPackageTypes(['@scope/pkg@1.2.3', 'lodash@4.17.21'])
    service.setTypeFeatures(hover)
    expect(requests.map((r) => r.name)).toEqual(['@scope/pkg', 'lodash'])
    await settle()
    expect(loads).toBe(0)
    await service.nodeTypesReady()
    expect(published()).toEqual(['file:///node_modules/@types/node/index.d.ts'])
  })

  it('keeps one request in flight per key', () => {
    const { service, requests } = setup()
    service.setTypeFeatures(hover)
    service.syncPackageTypes(['a@1'])
    service.syncPackageTypes(['a@1'])
    service.setTypeFeatures({ ...hover, linting: true })
    expect(requests.map((r) => r.name)).toEqual(['a'])
  })

  it('drops an answer that arrives after its key stopped being wanted', async () => {
    const { service, requests, published } = setup(async () => [])
    service.setTypeFeatures(hover)
    await service.nodeTypesReady()
    service.syncPackageTypes(['a@1'])
    service.syncPackageTypes([])
    requests[0].answer.resolve([file('file:///node_modules/a/index.d.ts')])
    await settle()
    expect(published()).toEqual([])
    // Wanted again: asked again, since nothing was stored.
    service.syncPackageTypes(['a@1'])
    expect(requests.map((r) => r.name)).toEqual(['a', 'a'])
  })

  it('stores an empty answer so the key is not asked again, but not a failure', async () => {
    const { service, requests, calls } = setup(async () => [])
    service.setTypeFeatures(hover)
    service.syncPackageTypes(['empty@1', 'broken@1'])
    await settle()
    const publishedBefore = calls.extraLibs.length
    requests[0].answer.resolve([])
    requests[1].answer.reject(new Error('engine gone'))
    await settle()
    expect(calls.extraLibs.length).toBe(publishedBefore)
    service.syncPackageTypes(['empty@1', 'broken@1'])
    expect(requests.map((r) => r.name)).toEqual(['empty', 'broken', 'broken'])
  })

  it('removes the typings of packages no longer imported', async () => {
    const { service, requests, published } = setup(async () => [])
    service.setTypeFeatures(hover)
    service.syncPackageTypes(['a@1', 'b@1'])
    requests[0].answer.resolve([file('file:///node_modules/a/index.d.ts')])
    requests[1].answer.resolve([file('file:///node_modules/b/index.d.ts')])
    await settle()
    expect(published()).toEqual(['file:///node_modules/a/index.d.ts', 'file:///node_modules/b/index.d.ts'])
    service.syncPackageTypes(['b@1'])
    expect(published()).toEqual(['file:///node_modules/b/index.d.ts'])
  })

  it('publishes a shared path once, with the content stored later', async () => {
    const { service, requests, calls } = setup(async () => [])
    service.setTypeFeatures(hover)
    service.syncPackageTypes(['a@1', 'b@1'])
    requests[0].answer.resolve([file('file:///node_modules/@types/react/index.d.ts', 'from a'), file('file:///a.d.ts')])
    await settle()
    requests[1].answer.resolve([file('file:///node_modules/@types/react/index.d.ts', 'from b')])
    await settle()
    expect(calls.extraLibs.at(-1)).toEqual([
      file('file:///node_modules/@types/react/index.d.ts', 'from b'),
      file('file:///a.d.ts'),
    ])
  })

  it('hides the Node.js typings from browser tabs and switches the libraries only on a change', async () => {
    const { service, calls, published } = setup()
    service.setTypeFeatures(hover)
    await service.nodeTypesReady()
    service.setWebTyping(false)
    expect(calls.libs).toEqual([])
    service.setWebTyping(true)
    expect(calls.libs).toEqual([webLibs])
    expect(published()).toEqual([])
    service.setWebTyping(false)
    expect(calls.libs).toEqual([webLibs, nodeLibs])
    expect(published()).toEqual(['file:///node_modules/@types/node/index.d.ts'])
  })

  it('settles after a failed load of the Node.js typings, retries, and loads them only once', async () => {
    let loads = 0
    const { service, published } = setup(async () => {
      loads += 1
      if (loads === 1) throw new Error('chunk failed')
      return [file('file:///node_modules/@types/node/index.d.ts')]
    })
    await service.nodeTypesReady()
    expect(published()).toBeUndefined()
    await Promise.all([service.nodeTypesReady(), service.nodeTypesReady()])
    await service.nodeTypesReady()
    expect(loads).toBe(2)
    expect(published()).toEqual(['file:///node_modules/@types/node/index.d.ts'])
  })

  it('writes the diagnostics options only when they change', () => {
    const { service, calls } = setup()
    service.setTypeFeatures(hover)
    service.setTypeFeatures({ ...hover, autocomplete: true })
    service.setTypeFeatures({ ...hover, linting: true })
    expect(calls.diagnostics).toHaveLength(2)
    expect(calls.diagnostics[1]).toMatchObject({ noSemanticValidation: false, noSyntaxValidation: false })
  })
})

// @vitest-environment happy-dom
import { describe, expect, it, vi } from 'vitest'
import { PackageStore, packageNameOfSpec, type PackageInfo } from './packages.svelte'

interface Call {
  method: string
  params?: Record<string, unknown>
  resolve(value: unknown): void
  reject(error: unknown): void
}

/** A fake engine whose requests wait until the test answers them. */
function fakeEngine() {
  const calls: Call[] = []
  const callKernel = (method: string, params?: Record<string, unknown>) =>
    new Promise<unknown>((resolve, reject) => calls.push({ method, params, resolve, reject }))
  return { calls, callKernel }
}

const react: PackageInfo = { name: 'react', version: '19.0.0' }
const tick = () => new Promise((resolve) => setTimeout(resolve))

describe('packageNameOfSpec', () => {
  it.each([
    ['lodash@4.17.21', 'lodash'],
    ['@types/node@20', '@types/node'],
    ['@scope/pkg', '@scope/pkg'],
    ['react', 'react'],
    ['name@latest', 'name'],
    ['@', '@'],
  ])('%s names %s', (spec, name) => {
    expect(packageNameOfSpec(spec)).toBe(name)
  })
})

describe('PackageStore changes', () => {
  it('runs one change at a time, marking the package name without its version', async () => {
    const { calls, callKernel } = fakeEngine()
    const store = new PackageStore(callKernel)
    const onchange = vi.fn()
    store.onchange = onchange
    const removal = store.remove('lodash')
    expect(store.busy).toBe('lodash')
    expect(await store.install('@types/node@20', false)).toBe(false)
    expect(calls.map((c) => c.method)).toEqual(['removePackage'])
    calls[0].resolve([react])
    expect(await removal).toBe(true)
    expect(store).toMatchObject({ busy: '', list: [react] })
    expect(onchange).toHaveBeenCalledOnce()

    const install = store.install('@types/node@20', true)
    expect(store.busy).toBe('@types/node')
    expect(calls[1]).toMatchObject({ method: 'installPackage', params: { spec: '@types/node@20', scripts: true } })
    calls[1].reject(new Error('Package not found: @types/node@20'))
    expect(await install).toBe(false)
    expect(store).toMatchObject({ busy: '', error: 'Package not found: @types/node@20', list: [react] })
    expect(onchange).toHaveBeenCalledOnce()
  })

  it('refuses an empty name without sending or blocking later changes', async () => {
    const { calls, callKernel } = fakeEngine()
    const store = new PackageStore(callKernel)
    expect(await store.install('', false)).toBe(false)
    expect(await store.remove('')).toBe(false)
    expect(calls).toEqual([])
    void store.remove('react')
    expect(store.busy).toBe('react')
  })

  it('clears the error when a change starts, but not on refresh', async () => {
    const { calls, callKernel } = fakeEngine()
    const store = new PackageStore(callKernel)
    const refresh = store.refresh()
    calls[0].reject(new Error('offline'))
    await refresh
    expect(store.error).toBe('offline')
    void store.install('react', false)
    expect(store.error).toBe('')
  })

  it('reports installed versions', () => {
    const store = new PackageStore(fakeEngine().callKernel)
    store.list = [react, { name: 'bare' }]
    expect([store.version('react'), store.version('bare'), store.version('vue')]).toEqual(['19.0.0', null, null])
  })
})

describe('PackageStore searches', () => {
  it('keeps only the latest answer, even when an older one fails later', async () => {
    const { calls, callKernel } = fakeEngine()
    const store = new PackageStore(callKernel)
    const first = store.search('rea')
    const second = store.search('react ')
    expect(calls[1].params).toEqual({ text: 'react ' })
    calls[1].resolve([react])
    await second
    expect(store).toMatchObject({ found: [react], searching: false })
    calls[0].reject(new Error('late failure'))
    await first
    expect(store).toMatchObject({ found: [react], error: '', searching: false })
  })

  it.each([
    ['clearSearch', (store: PackageStore) => store.clearSearch()],
    ['a blank search', (store: PackageStore) => void store.search('   ')],
  ])('%s ends a search under way and shows the installed list', async (_, end) => {
    const { calls, callKernel } = fakeEngine()
    const store = new PackageStore(callKernel)
    const search = store.search('x')
    expect(store.searching).toBe(true)
    end(store)
    expect(store).toMatchObject({ found: null, searching: false })
    calls[0].resolve([react])
    await search
    await tick()
    expect(store.found).toBeNull()
    expect(calls).toHaveLength(1)
  })

  it('shows no late search failure over a change started after the search', async () => {
    const { calls, callKernel } = fakeEngine()
    const store = new PackageStore(callKernel)
    const search = store.search('lod')
    const install = store.install('lodash@4', false)
    calls[0].reject(new Error('registry down'))
    await search
    expect(store).toMatchObject({ busy: 'lodash', error: '', searching: false })
    calls[1].resolve([{ name: 'lodash', version: '4.0.0' }])
    expect(await install).toBe(true)
    expect(store.error).toBe('')
    // A search started while a change runs reports its failure as usual.
    void store.install('react@19', false)
    const during = store.search('x')
    calls[3].reject(new Error('registry down'))
    await during
    expect(store).toMatchObject({ busy: 'react', error: 'registry down' })
  })

  it('shows the failure of the latest search', async () => {
    const { calls, callKernel } = fakeEngine()
    const store = new PackageStore(callKernel)
    store.found = [react]
    const search = store.search('x')
    calls[0].reject(new Error('registry down'))
    await search
    expect(store).toMatchObject({ found: null, error: 'registry down', searching: false })
  })
})

// @vitest-environment happy-dom
import { afterEach, describe, expect, it } from 'vitest'
import PackagesDialog from './PackagesDialog.svelte'
import type { PackageInfo } from '../../../protocol/messages'
import { settings } from '../../shell/settings.svelte'
import { answerQuestion, cleanUpPanels, click, mountPanel, settle, typeInto } from '../../test/panels'

afterEach(cleanUpPanels)

/** A promise with its resolve and reject at hand. */
function held<T>() {
  let resolve!: (value: T) => void
  let reject!: (error: Error) => void
  const promise = new Promise<T>((yes, no) => ((resolve = yes), (reject = no)))
  return { promise, resolve, reject }
}

const lodash = { name: 'lodash', version: '4.17.21', description: 'Lodash modular utilities.' }

async function open(
  handlers: Record<string, (params: Record<string, unknown>) => unknown> = {},
  installed: PackageInfo[] = [lodash],
) {
  const panel = mountPanel(PackagesDialog, {}, { handlers: { packages: () => installed, ...handlers } })
  await settle()
  const query = panel.one<HTMLInputElement>('form input')
  const submit = panel.one<HTMLButtonElement>('form button')
  const button = (label: string) => panel.one<HTMLButtonElement>(`.list button[aria-label="${label}"]`)
  const rows = () =>
    panel.all('.list .row').map((row) => ({
      name: row.querySelector('b')!.textContent,
      version: row.querySelector('.v')?.textContent,
      action: [...row.querySelectorAll('button, .note')].map(
        (node) => `${node.textContent}${(node as HTMLButtonElement).disabled ? ' (disabled)' : ''}`,
      ),
    }))
  const send = async (text: string) => {
    typeInto(query, text)
    query.form!.requestSubmit()
    await settle()
  }
  return { ...panel, query, submit, button, rows, send, store: panel.model.packageStore }
}

describe('PackagesDialog', () => {
  it('focuses the query, refreshes the installed list, and clears the search when it closes', async () => {
    const { query, requests, rows, texts, remove, store } = await open({ searchPackages: () => [] })
    expect(document.activeElement).toBe(query)
    expect(requests.of('packages')).toHaveLength(1)
    expect(texts('.title')).toEqual(['Installed'])
    expect(rows()).toEqual([{ name: 'lodash', version: '4.17.21', action: ['Update', 'Remove'] }])
    store.error = 'a stale failure'
    remove()
    expect(store.error).toBe('')
    expect(store.found).toBeNull()
  })

  it.each([
    ['lodash', 'Search'],
    ['@types/node', 'Search'],
    ['lodash@4', 'Install'],
    ['@types/node@20', 'Install'],
    ['LoDash@LATEST', 'Install'],
  ])('names its button for "%s" %s', async (text, label) => {
    const { query, submit } = await open()
    typeInto(query, text)
    expect(submit.textContent).toBe(label)
  })

  it('installs a typed spec at once, keeping the query on the installed list', async () => {
    const { send, requests, query } = await open({ installPackage: () => [lodash] })
    settings.installScripts = true
    await send('  @types/node@20 ')
    expect(requests.of('installPackage')).toEqual([{ spec: '@types/node@20', scripts: true }])
    expect(requests.of('searchPackages')).toEqual([])
    expect(query.value).toBe('  @types/node@20 ')
  })

  it('searches anything else, offering Install, Update or Installed by the installed version', async () => {
    const { send, requests, rows, texts } = await open({
      searchPackages: () => [
        { name: 'lodash', version: '4.17.21' },
        { name: 'lodash-es', version: '4.17.21', description: 'ES modules' },
        { name: 'mystery' },
      ],
    })
    await send('lodash')
    expect(requests.of('searchPackages')).toEqual([{ text: 'lodash' }])
    expect([texts('.title .label'), texts('.title .link')]).toEqual([['Results'], ['Back to installed']])
    expect(rows()).toEqual([
      { name: 'lodash', version: '4.17.21', action: ['Installed'] },
      { name: 'lodash-es', version: '4.17.21', action: ['Install'] },
      { name: 'mystery', version: 'no version', action: ['Install'] },
    ])
  })

  it.each([
    ['at another version', lodash],
    ['without a version', { name: 'lodash' }],
  ])('offers Update for a result of a package installed %s', async (_, installed) => {
    const { send, rows, button } = await open({ searchPackages: () => [{ name: 'lodash', version: '5.0.0' }] }, [
      installed,
    ])
    await send('lodash')
    expect(rows()).toEqual([{ name: 'lodash', version: '5.0.0', action: ['Update'] }])
    expect(button('Update lodash').textContent).toBe('Update')
  })

  it('installs a result without a version by its bare name, and goes back to the installed list', async () => {
    const { send, requests, button, query, texts } = await open({
      searchPackages: () => [{ name: 'mystery' }],
      installPackage: () => [lodash, { name: 'mystery' }],
    })
    await send('myst')
    click(button('Install mystery'))
    await settle()
    expect(requests.of('installPackage')).toEqual([{ spec: 'mystery', scripts: false }])
    expect(query.value).toBe('')
    expect(texts('.title')).toEqual(['Installed'])
  })

  it('marks the changing package and disables every change while the install runs', async () => {
    const install = held<PackageInfo[]>()
    const { send, rows, submit, query, texts, one } = await open({
      installPackage: () => install.promise,
      searchPackages: () => [],
    })
    await send('react@18')
    expect(one('.list').getAttribute('aria-busy')).toBe('true')
    expect(rows()).toEqual([
      { name: 'react', version: undefined, action: ['Installing…'] },
      { name: 'lodash', version: '4.17.21', action: ['Update (disabled)', 'Remove (disabled)'] },
    ])
    expect(submit.disabled).toBe(true)
    typeInto(query, 'left-pad')
    expect(submit.disabled).toBe(false)
    typeInto(query, 'lodash@latest')
    expect(submit.disabled).toBe(true)
    install.resolve([lodash, { name: 'react', version: '18.3.1' }])
    await settle()
    expect(texts('.list .row b')).toEqual(['lodash', 'react'])
    expect(one('.list').getAttribute('aria-busy')).toBe('false')
  })

  it('shows Please wait on the installed row being updated, and updates to latest', async () => {
    const install = held<PackageInfo[]>()
    const { button, rows, requests } = await open({ installPackage: () => install.promise })
    click(button('Update lodash'))
    expect(requests.of('installPackage')).toEqual([{ spec: 'lodash@latest', scripts: false }])
    expect(rows()).toEqual([{ name: 'lodash', version: '4.17.21', action: ['Please wait…'] }])
  })

  it('shows the store’s error line after a failed install, and clears it when the query is emptied', async () => {
    const { send, texts, query, all } = await open({
      installPackage: () => {
        throw new Error('No package named nothere@1 was found in the registry.')
      },
    })
    await send('nothere@1')
    expect(texts('[role=alert]')).toEqual(['No package named nothere@1 was found in the registry.'])
    typeInto(query, '  ')
    expect(all('[role=alert]')).toHaveLength(0)
  })

  it('brings the installed list back at once when the query is emptied, ignoring a late answer', async () => {
    const search = held<PackageInfo[]>()
    const { send, query, texts, rows } = await open({ searchPackages: () => search.promise })
    await send('react')
    expect(texts('.note')).toEqual(['Searching…'])
    expect(rows()).toEqual([])
    typeInto(query, '')
    expect(texts('.title')).toEqual(['Installed'])
    search.resolve([{ name: 'react', version: '19.0.0' }])
    await settle()
    expect(rows().map((row) => row.name)).toEqual(['lodash'])
  })

  it('goes back to the installed list by its link, emptying and focusing the query', async () => {
    const { send, query, texts, one } = await open({ searchPackages: () => [] })
    await send('zzz')
    expect(texts('.note')).toEqual(['Nothing found.'])
    query.blur()
    click(one('.link'))
    expect(query.value).toBe('')
    expect(document.activeElement).toBe(query)
    expect(texts('.title')).toEqual(['Installed'])
  })

  it('removes a package only when the question is answered yes', async () => {
    const { button, requests } = await open({ removePackage: () => [] })
    click(button('Remove lodash'))
    expect(answerQuestion('cancel')).toEqual({
      title: 'Remove package?',
      message: 'lodash will no longer be available in any tab.',
    })
    await settle()
    expect(requests.of('removePackage')).toEqual([])
    click(button('Remove lodash'))
    answerQuestion('yes')
    await settle()
    expect(requests.of('removePackage')).toEqual([{ name: 'lodash' }])
  })

  it('says when no package is installed', async () => {
    const { store, texts } = await open()
    store.list = []
    await settle()
    expect(texts('.note')).toEqual(['No packages installed. Packages are available in every tab.'])
  })
})

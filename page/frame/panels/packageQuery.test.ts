import { describe, expect, it } from 'vitest'
import { isInstallSpec, resultSpec, rowAction, shownPackages } from './packageQuery'

describe('isInstallSpec', () => {
  it.each([
    ['lodash', false],
    ['@types/node', false],
    ['react dom', false],
    ['', false],
    ['lodash@', false],
    ['@lodash', false],
    ['lodash@4', true],
    ['@types/node@20', true],
    ['LoDash@LATEST', true],
    ['  lodash@4.17.21  ', true],
    ['react@^18.2.0', true],
    ['left-pad@>=1 <2', false],
    ['left-pad@>=1', true],
    ['lodash@4 --registry=http://evil', false],
    ['../folder@1', false],
    ['git+https://x.org/a.git@1', false],
    ['.hidden@1', false],
  ])('"%s" installs at once: %s', (query, spec) => expect(isInstallSpec(query)).toBe(spec))
})

describe('resultSpec', () => {
  it.each([
    [{ name: 'lodash', version: '4.17.21' }, 'lodash@4.17.21'],
    [{ name: '@types/node', version: '20.1.0' }, '@types/node@20.1.0'],
    [{ name: 'mystery' }, 'mystery'],
    [{ name: 'blank', version: '' }, 'blank'],
  ])('%j installs as %s', (info, spec) => expect(resultSpec(info)).toBe(spec))
})

describe('rowAction', () => {
  const lodash = { name: 'lodash', version: '4.17.21' }
  const installedAt = (version?: string) => (version === undefined ? { name: 'lodash' } : { name: 'lodash', version })

  it.each([
    ['the installed list, changing', lodash, false, 'lodash', lodash, { kind: 'status', text: 'pleaseWait' }],
    ['a result, changing', lodash, true, 'lodash', undefined, { kind: 'status', text: 'installing' }],
    ['the installed list', lodash, false, '', lodash, { kind: 'manage' }],
    ['the installed list, another changing', lodash, false, 'react', lodash, { kind: 'manage' }],
    ['a result at the installed version', lodash, true, '', installedAt('4.17.21'), { kind: 'installed' }],
    [
      'a result at another version',
      lodash,
      true,
      '',
      installedAt('3.0.0'),
      { kind: 'install', text: 'update', label: 'updatePackage', spec: 'lodash@4.17.21' },
    ],
    [
      'a result installed without a version',
      lodash,
      true,
      '',
      installedAt(),
      { kind: 'install', text: 'update', label: 'updatePackage', spec: 'lodash@4.17.21' },
    ],
    [
      'a result not installed',
      lodash,
      true,
      'react',
      undefined,
      { kind: 'install', text: 'install', label: 'installPackage', spec: 'lodash@4.17.21' },
    ],
    [
      'a result without a version',
      { name: 'mystery' },
      true,
      '',
      undefined,
      { kind: 'install', text: 'install', label: 'installPackage', spec: 'mystery' },
    ],
  ])('%s', (_, info, inResults, busy, installed, action) => {
    expect(rowAction(info, inResults, busy, installed)).toEqual(action)
  })
})

describe('shownPackages', () => {
  const installed = [{ name: 'lodash', version: '4.17.21' }]

  it.each([
    ['the installed list without results', null, ['lodash']],
    ['the results while there are some', [{ name: 'react' }, { name: 'preact' }], ['react', 'preact']],
    ['empty results', [], []],
    ['each name once', [{ name: 'a', version: '1' }, { name: 'b' }, { name: 'a', version: '2' }], ['a', 'b']],
  ])('%s', (_, found, names) => {
    expect(shownPackages(found, installed).map((info) => info.name)).toEqual(names)
  })
})

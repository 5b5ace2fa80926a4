import { describe, expect, it } from 'vitest'
import { addressedTab } from './pageRoute'

const tabs = [{ id: 'a' }, { id: 'b' }]

describe('addressedTab', () => {
  it.each<[string, unknown, string | undefined]>([
    ['a marked message naming a tab', { pimzel: true, tab: 'b' }, 'b'],
    ['any true marker', { pimzel: 'yes', tab: 'a' }, 'a'],
    ['a marker of 1', { pimzel: 1, tab: 'a' }, 'a'],
    ['no marker', { tab: 'a' }, undefined],
    ['a false marker', { pimzel: false, tab: 'a' }, undefined],
    ['a marker of 0', { pimzel: 0, tab: 'a' }, undefined],
    ['a marker of NaN', { pimzel: NaN, tab: 'a' }, undefined],
    ['a null marker', { pimzel: null, tab: 'a' }, undefined],
    ['an empty text as marker', { pimzel: '', tab: 'a' }, undefined],
    ['an unknown tab', { pimzel: true, tab: 'c' }, undefined],
    ['no tab', { pimzel: true }, undefined],
    ['a tab that is not a text', { pimzel: true, tab: ['a'] }, undefined],
    ['a text', 'pimzel', undefined],
    ['a number', 5, undefined],
    ['null', null, undefined],
    ['undefined', undefined, undefined],
    ['a list', [{ pimzel: true, tab: 'a' }], undefined],
  ])('%s', (_, data, expected) => {
    expect(addressedTab(data, tabs)?.id).toBe(expected)
  })
})

import { describe, expect, it } from 'vitest'
import { consoleCountText, errorCountText, statusMode } from './statusTexts'
import { translate } from '../shell/i18n.svelte'
import { settings } from '../shell/settings.svelte'

describe('statusMode', () => {
  it.each`
    offline  | autoRun  | key            | look      | alert
    ${false} | ${true}  | ${'live'}      | ${''}     | ${false}
    ${false} | ${false} | ${'manual'}    | ${'off'}  | ${false}
    ${true}  | ${true}  | ${'engineOff'} | ${'lost'} | ${true}
    ${true}  | ${false} | ${'engineOff'} | ${'lost'} | ${true}
  `('offline $offline, autoRun $autoRun: $key', ({ offline, autoRun, key, look, alert }) => {
    expect(statusMode(offline, autoRun)).toEqual({ key, look, alert })
  })
})

describe('count texts', () => {
  it.each`
    count | console           | errors
    ${0}  | ${null}           | ${null}
    ${1}  | ${'Console (1)'}  | ${'1 error'}
    ${2}  | ${'Console (2)'}  | ${'2 errors'}
    ${12} | ${'Console (12)'} | ${'12 errors'}
  `('$count', ({ count, console, errors }) => {
    expect([consoleCountText(count, translate), errorCountText(count, translate)]).toEqual([console, errors])
  })

  it.each`
    language | text
    ${'ja'}  | ${'コンソール (3)'}
    ${'zh'}  | ${'控制台（3）'}
  `('brackets the count as $language does', ({ language, text }) => {
    settings.language = language
    try {
      expect(consoleCountText(3, translate)).toBe(text)
    } finally {
      settings.language = 'auto'
    }
  })
})

import { describe, expect, it } from 'vitest'
import { rerunForOptions } from './rerun.svelte'

describe('rerunForOptions', () => {
  const a = '{"showUndefined":false}'
  const b = '{"showUndefined":true}'
  it.each([
    { name: 'a change with autoRun on', last: a, current: b, autoRun: true, rerun: true },
    { name: 'a change with autoRun off', last: a, current: b, autoRun: false, rerun: false },
    { name: 'the same options', last: a, current: a, autoRun: true, rerun: false },
    { name: 'the first options after loading', last: '', current: b, autoRun: true, rerun: false },
  ])('$name: $rerun', ({ last, current, autoRun, rerun }) => {
    expect(rerunForOptions(last, current, autoRun)).toBe(rerun)
  })
})

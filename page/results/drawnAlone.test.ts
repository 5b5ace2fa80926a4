import { describe, expect, it } from 'vitest'
import { drawnAlone } from './drawnAlone'
import type { ValueNode } from '../workspace/values'

const n = (v: string): ValueNode => ({ t: 'number', v })
const small: ValueNode = { t: 'node', kind: 'object', label: '', items: [{ k: 'i', v: n('1') }] }
const long: ValueNode = {
  t: 'node',
  kind: 'object',
  label: '',
  items: Array.from({ length: 20 }, (_, i) => ({ k: `key${i}`, v: n(String(i)) })),
}

describe('drawnAlone', () => {
  it.each<[string, ValueNode, boolean, ValueNode | null]>([
    ['a scalar', n('5'), false, n('5')],
    ['a string', { t: 'string', v: 'a' }, true, { t: 'string', v: 'a' }],
    ['a handle, which is fetched when opened', { t: 'handle', id: 1, kind: 'list', label: '' }, true, null],
    [
      'an empty object',
      { t: 'node', kind: 'object', label: '', items: [] },
      false,
      { t: 'node', kind: 'object', label: '', items: [] },
    ],
    ['a quiet object that shows whole', small, true, small],
    ['an object that is not quiet, which keeps its arrow', small, false, null],
    ['a quiet object cut to fit', long, true, null],
  ])('%s', (_, node, quiet, alone) => {
    expect(drawnAlone(node, quiet)).toEqual(alone)
  })
})

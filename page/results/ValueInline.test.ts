// @vitest-environment happy-dom
import { describe, expect, it } from 'vitest'
import { flushSync, mount, unmount } from 'svelte'
import ValueInline from './ValueInline.svelte'
import { valueText, type ValueNode } from '../workspace/values'

const n = (v: string): ValueNode => ({ t: 'number', v })
const s = (v: string): ValueNode => ({ t: 'string', v })

function draw(node: ValueNode): HTMLElement {
  const target = document.createElement('div')
  const component = mount(ValueInline, { target, props: { node } })
  flushSync()
  const copy = target.cloneNode(true) as HTMLElement
  unmount(component)
  return copy
}

describe('ValueInline', () => {
  it.each<[string, ValueNode]>([
    ['list', { t: 'node', kind: 'list', label: '', items: [{ v: n('1') }, { v: n('2') }] }],
    ['empty object', { t: 'node', kind: 'object', label: '', items: [] }],
    ['map', { t: 'node', kind: 'object', label: 'Map(1) ', items: [{ mk: s('a'), v: n('1') }] }],
    [
      'object with keys',
      {
        t: 'node',
        kind: 'object',
        label: '',
        items: [
          { k: 'a', v: s("it's") },
          { k: '', v: n('2') },
        ],
      },
    ],
    [
      'nested value',
      {
        t: 'node',
        kind: 'object',
        label: '',
        items: [
          { k: 'a', v: { t: 'node', kind: 'list', label: '', items: [{ v: n('1') }, { v: s('x') }] } },
          {
            mk: { t: 'node', kind: 'list', label: '', items: [] },
            v: { t: 'handle', id: 1, kind: 'object', label: 'Foo ' },
          },
        ],
      },
    ],
    ['cut list', { t: 'node', kind: 'list', label: '', items: [{ v: n('0') }], more: 5 }],
    ['nothing sent', { t: 'node', kind: 'list', label: '', items: [], more: 3 }],
    ['handle', { t: 'handle', id: 7, kind: 'list', label: 'Array(3) ' }],
    ['object handle without label', { t: 'handle', id: 'x', kind: 'object' }],
    ['function', { t: 'function', v: 'go', cls: false }],
    ['class', { t: 'function', v: 'Cake', cls: true }],
    ['string with escapes', s('a\nb\t\\')],
    ['error', { t: 'error', v: 'Error: x\n    at y' }],
    ['unknown tag', { t: 'bigint', v: '5n' }],
  ])('draws the one-line text of a %s', (_, node) => {
    expect(draw(node).textContent).toBe(valueText(node))
  })

  it('colours each piece by its class', () => {
    const node: ValueNode = {
      t: 'node',
      kind: 'object',
      label: 'Map(2) ',
      items: [{ mk: s('a'), v: { t: 'symbol', v: 'Symbol(x)' } }],
      more: 1,
    }
    const classes = [...draw(node).querySelectorAll('span')].map((span) => `${span.className}:${span.textContent}`)
    expect(classes).toEqual(['v-label:Map(2) ', "v-string:'a'", 'v-op: => ', 'v-symbol:Symbol(x)', 'v-dim:…'])
  })

  it.each<[string, ValueNode]>([
    ['a string', s('<b>&amp;</b>')],
    ['a key and a label', { t: 'node', kind: 'object', label: '<i>', items: [{ k: '"><img>', v: n('1') }] }],
    ['a tag', { t: 'x" onclick="y', v: "'<u>'" }],
    ['a function name', { t: 'function', v: '<script>', cls: false }],
  ])('draws the markup characters of %s as text', (_, node) => {
    const drawn = draw(node)
    expect(drawn.textContent).toBe(valueText(node))
    expect([...drawn.querySelectorAll('*')].every((element) => element.tagName === 'SPAN')).toBe(true)
    expect([...drawn.querySelectorAll('span')].every((span) => span.attributes.length === 1)).toBe(true)
  })
})

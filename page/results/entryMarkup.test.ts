// @vitest-environment happy-dom
import { describe, expect, it } from 'vitest'
import { EntryMarkups, entryMarkup } from './entryMarkup'
import type { OutputEntry, ValueNode } from '../workspace/values'

const entry = (kind: string, rest: Partial<OutputEntry> = {}): OutputEntry => ({
  id: 1,
  key: 'k1',
  line: 1,
  kind,
  ...rest,
})
const str = (v: string): ValueNode => ({ t: 'string', v })
const num = (v: string): ValueNode => ({ t: 'number', v })
const object = (...items: [string, ValueNode][]): ValueNode => ({
  t: 'node',
  kind: 'object',
  label: '',
  items: items.map(([k, v]) => ({ k, v })),
})
const hostile = '<img src=x onerror="alert(1)"> & \'q\''

function drawn(markup: string | null): HTMLElement {
  const host = document.createElement('div')
  host.innerHTML = markup ?? ''
  return host
}

describe('entryMarkup', () => {
  it.each<[string, OutputEntry, string]>([
    ['its text as text, whatever it holds', entry('log', { text: hostile }), hostile],
    ['a printed string bare, whatever it holds', entry('log', { values: [str(hostile)] }), hostile],
    ['a result string as a literal', entry('result', { values: [str('x')] }), "'x'"],
    ['values drawn alone, a space apart', entry('log', { values: [num('1'), object(['a', num('2')])] }), '1 { a: 2 }'],
    ['nothing for no values', entry('log', { values: [] }), ''],
  ])('draws %s, in one span of its kind', (_, shown, text) => {
    const host = drawn(entryMarkup(shown, shown.text, 72))
    expect(host.children).toHaveLength(1)
    const span = host.children[0] as HTMLElement
    expect([span.className, span.dataset.testid, span.textContent]).toEqual([
      `entry k-${shown.kind}`,
      'output-entry',
      text,
    ])
    expect(host.querySelector('img')).toBeNull()
  })

  it.each<[string, OutputEntry]>([
    ['a button to install a missing package', entry('log', { text: 'No such package', missing: 'left-pad' })],
    ['a result that opens into its items', entry('result', { values: [object(['a', num('1')])] })],
    ['a printed object too wide for its columns', entry('log', { values: [object(['a', str('x'.repeat(80))])] })],
    ['a value fetched when opened', entry('log', { values: [{ t: 'handle', id: 3, kind: 'object', label: 'Foo ' }] })],
  ])('leaves an entry with %s to the pane', (_, shown) => {
    expect(entryMarkup(shown, shown.text, 40)).toBeNull()
  })
})

describe('EntryMarkups', () => {
  it('makes an entry’s markup once, and again for a new column budget or language', () => {
    const markups = new EntryMarkups()
    const shown = entry('log', { text: 'hello' })
    let made = 0
    const text = (of: OutputEntry) => {
      made++
      return of.text
    }
    const first = markups.get(shown, text, 72, 'en')
    expect(markups.get(shown, text, 72, 'en')).toBe(first)
    markups.get(shown, text, 40, 'en')
    markups.get(shown, text, 40, 'ja')
    expect(made).toBe(3)
  })
})

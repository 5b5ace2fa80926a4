import { describe, expect, it } from 'vitest'
import { filterSnippets, selectionAfterDelete, stepSelection } from './snippetList'

const snippet = (id: string, name = '', description = '', code = '') => ({ id, name, description, code })
const library = [
  snippet('a', 'Fetch JSON', 'GET and parse', 'await fetch(url)'),
  snippet('b', 'Sleep', 'Promise timer', 'setTimeout(done, ms)'),
  snippet('c', '', '', 'console.table(rows)'),
]
const ids = (list: { id: string }[]) => list.map((item) => item.id)

describe('filterSnippets', () => {
  it.each([
    ['', ['a', 'b', 'c']],
    ['   ', ['a', 'b', 'c']],
    ['fetch', ['a']],
    ['  SLEEP ', ['b']],
    ['promise', ['b']],
    ['TABLE(', ['c']],
    ['t', ['a', 'b', 'c']],
    ['parse\nawait', ['a']],
    ['json\nget', ['a']],
    ['nothing like it', []],
  ])('"%s" shows %j', (filter, shown) => expect(ids(filterSnippets(library, filter))).toEqual(shown))
})

describe('stepSelection', () => {
  it.each<[string[], string | null, 1 | -1, string | null]>([
    [['a', 'b', 'c'], 'a', 1, 'b'],
    [['a', 'b', 'c'], 'c', 1, 'a'],
    [['a', 'b', 'c'], 'a', -1, 'c'],
    [['a', 'b', 'c'], 'b', -1, 'a'],
    [['b', 'c'], 'a', 1, 'b'],
    [['b', 'c'], 'a', -1, 'c'],
    [['b', 'c'], null, 1, 'b'],
    [['b'], 'b', 1, 'b'],
    [[], 'a', 1, null],
  ])('in %j from %s by %d selects %s', (shown, from, step, to) => {
    expect(
      stepSelection(
        shown.map((id) => snippet(id)),
        from,
        step,
      ),
    ).toBe(to)
  })
})

describe('selectionAfterDelete', () => {
  it.each<[string, string[], number, string | null]>([
    ['the first', ['b', 'c'], 0, 'b'],
    ['a middle one', ['a', 'c'], 1, 'c'],
    ['the last', ['a', 'b'], 2, 'b'],
    ['the only one', [], 0, null],
  ])('deleting %s selects the snippet now there, or the new last', (_, remaining, index, selected) => {
    expect(
      selectionAfterDelete(
        remaining.map((id) => snippet(id)),
        index,
      ),
    ).toBe(selected)
  })
})

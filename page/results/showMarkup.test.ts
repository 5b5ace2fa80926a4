// @vitest-environment happy-dom
import { describe, expect, it } from 'vitest'
import { showMarkup } from './showMarkup'

const entries = (count: number) => Array.from({ length: count }, (_, index) => `<span>e${index}</span>`).join(' ')

describe('showMarkup', () => {
  it.each([
    ['grew', entries(3), entries(5)],
    ['was cut after its second entry', entries(5), `${entries(2)} `],
  ])('keeps the nodes of a block whose markup %s', (_, before, after) => {
    const block = document.createElement('div')
    showMarkup(block, undefined, before)
    const first = block.firstElementChild
    showMarkup(block, before, after)
    expect(block.firstElementChild).toBe(first)
    const fresh = document.createElement('div')
    fresh.innerHTML = after
    expect(block.innerHTML).toBe(fresh.innerHTML)
    expect(block.childNodes).toHaveLength(fresh.childNodes.length)
  })

  it('draws anew what changed otherwise', () => {
    const block = document.createElement('div')
    showMarkup(block, undefined, entries(3))
    const first = block.firstElementChild
    showMarkup(block, entries(3), '<span>other</span>')
    expect([block.innerHTML, block.firstElementChild === first]).toEqual(['<span>other</span>', false])
  })
})

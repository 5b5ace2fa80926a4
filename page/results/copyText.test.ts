// @vitest-environment happy-dom
import { describe, expect, it } from 'vitest'
import { selectionText, type UndrawnTexts } from './copyText'

const undrawn: UndrawnTexts = {
  group: (index) => `group ${index}`,
  entries: (index, start, end) => `entries ${start}-${end} of ${index}`,
}

/** A pane body from its markup; answers a range from the start of `from` to the end of `to`. */
function selecting(markup: string, from: string, to: string): Range {
  document.body.innerHTML = `<div class="body">${markup}</div>`
  const range = document.createRange()
  range.setStart(document.querySelector(from)!.firstChild!, 0)
  const last = document.querySelector(to)!.lastChild!
  range.setEnd(last, last.textContent!.length)
  return range
}

const run = (id: string, text: string) => `<div class="run" id="${id}"><span class="entry k-log">${text}</span></div>`

describe('selectionText', () => {
  it.each([
    [
      'two blocks of one group read as one paragraph',
      `<div class="group" data-index="0">${run('a', 'line 1 ')}${run('b', 'line 2')}</div>`,
      '#a .entry',
      '#b .entry',
      'line 1 line 2',
    ],
    [
      'entries not drawn between two blocks are filled in',
      `<div class="group" data-index="0">${run('a', 'line 1')}<div class="gap" data-start="1" data-end="5"></div>${run('b', 'line 6')}</div>`,
      '#a .entry',
      '#b .entry',
      'line 1 entries 1-5 of 0 line 6',
    ],
    [
      'groups not drawn between two groups are filled in, a line each',
      `<div class="group" data-index="0">${run('a', 'first')}</div><div class="gap" data-from="1" data-to="3"></div><div class="group" data-index="3">${run('b', 'last')}</div>`,
      '#a .entry',
      '#b .entry',
      'first\ngroup 1\ngroup 2\nlast',
    ],
    [
      'an opened value keeps its items on lines of their own',
      `<div class="group" data-index="0">${run('a', 'x')}<div class="run" id="b"><span class="entry">{<div class="v-kids"><div>a: 1</div><div>b: 2</div></div>}</span></div></div>`,
      '#a .entry',
      '#b .entry',
      'x {\na: 1\nb: 2\n}',
    ],
  ])('%s', (_, markup, from, to, text) => {
    expect(selectionText(selecting(markup, from, to), undrawn)).toBe(text)
  })

  it('leaves a selection within one block to the web view', () => {
    const range = selecting(
      `<div class="group" data-index="0">${run('a', 'line 1 line 2')}</div>`,
      '#a .entry',
      '#a .entry',
    )
    expect(selectionText(range, undrawn)).toBeNull()
  })
})

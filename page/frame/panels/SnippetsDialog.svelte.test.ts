// @vitest-environment happy-dom
import { afterEach, describe, expect, it, vi } from 'vitest'
import { flushSync } from 'svelte'
import SnippetsDialog from './SnippetsDialog.svelte'
import { answerQuestion, cleanUpPanels, click, mountPanel, press, settle, typeInto } from '../../test/panels'

afterEach(cleanUpPanels)

const library = [
  { name: 'Fetch JSON', description: 'GET and parse', code: 'await fetch(url)' },
  { name: 'Sleep', description: '', code: 'setTimeout(done, ms)' },
  { name: '', description: 'a table', code: 'console.table(rows)' },
]

function open(first: number | null = null, snippets = library) {
  const insert = vi.fn()
  const panel = mountPanel(
    SnippetsDialog,
    // Ids are given when the library is filled, so the first snippet is known by its index.
    { first: first === null ? null : `uuid-first-${first}`, insert },
    {
      prepare({ workspace }) {
        workspace.snippets = snippets.map((snippet, index) => ({ ...snippet, id: `uuid-first-${index}` }))
        workspace.add()
      },
    },
  )
  const filter = panel.one<HTMLInputElement>('input[aria-label="Filter snippets"]')
  const button = (text: string) => panel.all<HTMLButtonElement>('button').find((b) => b.textContent === text)!
  const selected = () => panel.all('[role=option][aria-selected=true] b').map((name) => name.textContent)
  const names = () => panel.all('[role=option] b').map((name) => name.textContent)
  const field = (label: string) => panel.one<HTMLInputElement>(`.edit [aria-label="${label}"]`)
  return { ...panel, insert, filter, button, selected, names, field }
}

describe('SnippetsDialog', () => {
  it('selects the library’s first snippet and focuses the filter when opened from a menu', () => {
    const { names, selected, filter, field } = open()
    expect(names()).toEqual(['Fetch JSON', 'Sleep', 'Unnamed'])
    expect(selected()).toEqual(['Fetch JSON'])
    expect(document.activeElement).toBe(filter)
    expect(field('Code').value).toBe('await fetch(url)')
  })

  it('selects the snippet just created and focuses its name with the text selected', () => {
    const { selected, field } = open(1)
    expect(selected()).toEqual(['Sleep'])
    const name = field('Name')
    expect(document.activeElement).toBe(name)
    expect([name.selectionStart, name.selectionEnd]).toEqual([0, 5])
  })

  it('filters by name, description and code without regard to case', () => {
    const { filter, names, texts, workspace } = open()
    for (const [text, shown] of [
      ['SLEEP', ['Sleep']],
      ['table', ['Unnamed']],
      ['FETCH(', ['Fetch JSON']],
    ] as const) {
      typeInto(filter, text)
      expect(names()).toEqual(shown)
    }
    typeInto(filter, 'nowhere')
    expect(texts('.side p')).toEqual(['No snippet has that text.'])
    workspace.snippets = []
    flushSync()
    expect(texts('.side p')).toEqual([
      'No snippets yet. Create one here, or select some code in the editor and choose Tools, Create snippet.',
    ])
  })

  it('moves the selection with the arrows, wrapping, and inserts on Enter', () => {
    const { filter, selected, insert, close } = open()
    expect(press(filter, 'ArrowUp').defaultPrevented).toBe(true)
    expect(selected()).toEqual(['Unnamed'])
    press(filter, 'ArrowDown')
    expect(selected()).toEqual(['Fetch JSON'])
    press(filter, 'ArrowDown')
    expect(selected()).toEqual(['Sleep'])
    press(filter, 'Enter')
    expect(close).toHaveBeenCalledOnce()
    expect(insert).toHaveBeenCalledWith('setTimeout(done, ms)')
    expect(close.mock.invocationCallOrder[0]).toBeLessThan(insert.mock.invocationCallOrder[0])
  })

  it('does nothing on Enter while the filter hides the selection, until ArrowDown selects a shown one', () => {
    const { filter, selected, insert, close, field } = open()
    typeInto(filter, 'sleep')
    expect(selected()).toEqual([])
    expect(field('Name').value).toBe('Fetch JSON')
    expect(press(filter, 'Enter').defaultPrevented).toBe(false)
    expect(insert).not.toHaveBeenCalled()
    press(filter, 'ArrowDown')
    expect(selected()).toEqual(['Sleep'])
    press(filter, 'Enter')
    expect(close).toHaveBeenCalledOnce()
    expect(insert).toHaveBeenCalledWith('setTimeout(done, ms)')
  })

  it('selects on a click and inserts on a double click', () => {
    const { all, selected, insert, close } = open()
    click(all('[role=option]')[2])
    expect(selected()).toEqual(['Unnamed'])
    all('[role=option]')[1].dispatchEvent(new MouseEvent('dblclick', { bubbles: true }))
    expect(close).toHaveBeenCalledOnce()
    expect(insert).toHaveBeenCalledWith('setTimeout(done, ms)')
  })

  it('edits the snippet itself, so the list follows as one types', () => {
    const { field, names, workspace } = open()
    typeInto(field('Name'), 'Get JSON')
    typeInto(field('Description'), 'fetch and parse')
    const code = field('Code') as unknown as HTMLTextAreaElement
    typeInto(code, 'const data = await (await fetch(url)).json()')
    expect(names()[0]).toBe('Get JSON')
    expect(workspace.snippets[0]).toMatchObject({
      name: 'Get JSON',
      description: 'fetch and parse',
      code: 'const data = await (await fetch(url)).json()',
    })
  })

  it('starts a new snippet with the filter cleared and its name focused', async () => {
    const { filter, button, names, selected, field, workspace } = open()
    typeInto(filter, 'sleep')
    click(button('New'))
    await settle()
    expect(filter.value).toBe('')
    expect(names()).toEqual(['Fetch JSON', 'Sleep', 'Unnamed', 'Unnamed'])
    expect(selected()).toEqual(['Unnamed'])
    expect(document.activeElement).toBe(field('Name'))
    expect(workspace.snippets.at(-1)).toMatchObject({ name: '', description: '', code: '' })
  })

  it.each([
    ['the first', 0, ['Sleep', 'Unnamed'], 'Sleep'],
    ['the last', 2, ['Fetch JSON', 'Sleep'], 'Sleep'],
  ])('deletes %s snippet after asking and selects the one now at its place', async (_, index, left, next) => {
    const { all, button, names, selected } = open()
    click(all('[role=option]')[index])
    click(button('Delete'))
    await settle()
    answerQuestion('yes')
    await settle()
    expect(names()).toEqual(left)
    expect(selected()).toEqual([next])
  })

  it('keeps the snippet when the deletion is declined, and hides the editing area once the last one goes', async () => {
    const { button, names, all } = open(null, [library[1]])
    click(button('Delete'))
    await settle()
    expect(answerQuestion('cancel')).toEqual({
      title: 'Delete snippet?',
      message: '“Sleep” will be removed from the library.',
    })
    await settle()
    expect(names()).toEqual(['Sleep'])
    click(button('Delete'))
    await settle()
    answerQuestion('yes')
    await settle()
    expect(names()).toEqual([])
    expect(all('.edit')).toHaveLength(0)
  })

  it('opens the snippet in a new tab named after it', () => {
    const { button, close, workspace } = open(1)
    click(button('Open in a new tab'))
    expect(close).toHaveBeenCalledOnce()
    expect(workspace.active).toMatchObject({ code: 'setTimeout(done, ms)', name: 'Sleep' })
    expect(workspace.tabs).toHaveLength(2)
  })

  it('inserts the selected snippet by its Insert button', () => {
    const { button, insert, close } = open(2)
    click(button('Insert'))
    expect(close).toHaveBeenCalledOnce()
    expect(insert).toHaveBeenCalledWith('console.table(rows)')
  })
})

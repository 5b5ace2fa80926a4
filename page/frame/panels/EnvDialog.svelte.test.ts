// @vitest-environment happy-dom
import { afterEach, describe, expect, it, vi } from 'vitest'
import { flushSync } from 'svelte'
import EnvDialog from './EnvDialog.svelte'
import { settings } from '../../shell/settings.svelte'
import { cleanUpPanels, click, mountPanel, typeInto } from '../../test/panels'

afterEach(cleanUpPanels)

function open(env: { key: string; value: string }[] = []) {
  const panel = mountPanel(
    EnvDialog,
    {},
    {
      prepare({ workspace }) {
        workspace.env = env
        workspace.add()
      },
    },
  )
  const run = vi.spyOn(panel.workspace.active!, 'run')
  const button = (text: string) => panel.all<HTMLButtonElement>('button').find((b) => b.textContent === text)!
  const field = (label: string, index = 0) => panel.all<HTMLInputElement>(`input[aria-label="${label}"]`)[index]
  return {
    ...panel,
    run,
    button,
    field,
    message: () => panel.one('.end span').textContent,
    rows: () =>
      panel.all<HTMLElement>('.body > div.row').map((row) => [...row.querySelectorAll('input')].map((i) => i.value)),
  }
}

describe('EnvDialog', () => {
  it('shows the rows with the intro, process.env set as code', () => {
    const { rows, one } = open([
      { key: 'FOO', value: 'bar' },
      { key: 'EMPTY', value: '' },
    ])
    expect(rows()).toEqual([
      ['FOO', 'bar'],
      ['EMPTY', ''],
    ])
    expect(one('.intro').textContent).toBe(
      'Available as process.env in every tab. They are kept unencrypted in the session file, which only your user can read.',
    )
    expect(one('.intro code').textContent).toBe('process.env')
  })

  it('edits a working copy that only Save stores, then runs the active tab', () => {
    const { workspace, field, button, close, run } = open([{ key: 'FOO', value: 'bar' }])
    typeInto(field('Value'), 'baz')
    click(button('✕'))
    expect(workspace.env).toEqual([{ key: 'FOO', value: 'bar' }])
    typeInto(field('New name'), 'NODE_ENV')
    typeInto(field('New value'), 'test')
    click(button('+'))
    expect(workspace.env).toEqual([{ key: 'FOO', value: 'bar' }])
    click(button('Save'))
    expect(workspace.env).toEqual([{ key: 'NODE_ENV', value: 'test' }])
    expect(close).toHaveBeenCalledOnce()
    expect(run).toHaveBeenCalledOnce()
  })

  it('does not run on Save with auto run off', () => {
    settings.autoRun = false
    const { field, button, run, workspace } = open()
    typeInto(field('New name'), 'A')
    click(button('Save'))
    expect(workspace.env).toEqual([{ key: 'A', value: '' }])
    expect(run).not.toHaveBeenCalled()
  })

  it('drops the working copy on Cancel', () => {
    const { workspace, field, button, close } = open([{ key: 'FOO', value: 'bar' }])
    typeInto(field('Name'), 'BAR')
    click(button('Cancel'))
    expect(close).toHaveBeenCalledOnce()
    expect(workspace.env).toEqual([{ key: 'FOO', value: 'bar' }])
  })

  it.each([
    [
      'a name starting with a digit',
      [
        ['1X', ''],
        ['', ''],
      ],
      'Invalid name: “1X”',
    ],
    [
      'an empty name',
      [
        ['A', ''],
        ['', 'v'],
      ],
      'Invalid name: “”',
    ],
    [
      'two rows named PATH',
      [
        ['PATH', '/a'],
        ['HOME', '/h'],
        ['PATH', '/b'],
      ],
      'Repeated name: “PATH”',
    ],
  ])('shows the problem of %s and keeps Save disabled', (_, env, problem) => {
    const { message, button } = open(env.map(([key, value]) => ({ key, value })))
    expect(message()).toBe(problem)
    expect(button('Save').disabled).toBe(true)
  })

  it('adds and saves a pending valid name in one step', () => {
    const { workspace, field, button, close } = open([{ key: 'FOO', value: 'bar' }])
    typeInto(field('New name'), 'BAZ')
    typeInto(field('New value'), 'qux')
    click(button('Save'))
    expect(workspace.env).toEqual([
      { key: 'FOO', value: 'bar' },
      { key: 'BAZ', value: 'qux' },
    ])
    expect(close).toHaveBeenCalledOnce()
  })

  it('adds a pending name that repeats one, stays open and shows the problem', () => {
    const { workspace, field, button, close, message, rows } = open([{ key: 'FOO', value: 'bar' }])
    typeInto(field('New name'), 'FOO')
    click(button('Save'))
    expect(rows()).toEqual([
      ['FOO', 'bar'],
      ['FOO', ''],
    ])
    expect(message()).toBe('Repeated name: “FOO”')
    expect(close).not.toHaveBeenCalled()
    expect(workspace.env).toEqual([{ key: 'FOO', value: 'bar' }])
  })

  it('shows the rule for a pending bad name and disables + and Save while every row is valid', () => {
    const { field, button, message, rows } = open([{ key: 'FOO', value: 'bar' }])
    typeInto(field('New name'), '9LIVES')
    expect(message()).toBe('Use letters, digits and _, and do not start with a digit')
    expect(button('+').disabled).toBe(true)
    expect(button('Save').disabled).toBe(true)
    field('New name').form!.requestSubmit()
    flushSync()
    expect(rows()).toEqual([['FOO', 'bar']])
    typeInto(field('New name'), '')
    expect(message()).toBe('')
    expect(button('+').disabled).toBe(true)
    expect(button('Save').disabled).toBe(false)
  })

  it('adds a row when the new-row form is submitted, empties its fields and takes the focus back to the name', () => {
    const { field, rows } = open()
    expect(document.activeElement).toBe(field('New name'))
    typeInto(field('New name'), '_X')
    typeInto(field('New value'), 'a b c')
    field('New value').focus()
    field('New value').form!.requestSubmit()
    flushSync()
    expect(rows()).toEqual([['_X', 'a b c']])
    expect([field('New name').value, field('New value').value]).toEqual(['', ''])
    expect(document.activeElement).toBe(field('New name'))
  })
})

import { describe, expect, it } from 'vitest'
import { DialogQueue } from './dialogs.svelte'
import { settings } from './settings.svelte'

settings.language = 'en'

describe('dialog queue', () => {
  it('shows requests in the order asked and answers each caller with its own result', async () => {
    const queue = new DialogQueue()
    const first = queue.show({ title: 'First', buttons: [{ id: 'ok', label: 'OK' }] })
    const second = queue.show({ title: 'Second', input: '', buttons: [{ id: 'ok', label: 'OK' }] })
    expect(queue.list.map((entry) => [entry.title, entry.key])).toEqual([
      ['First', 1],
      ['Second', 2],
    ])
    expect(queue.list[1].input).toBe('')
    expect('input' in queue.list[0]).toBe(false)

    const shown = queue.list[0]
    shown.done({ id: 'ok', value: 'one' })
    expect(queue.list.map((entry) => entry.title)).toEqual(['Second'])
    queue.list[0].done({ id: 'cancel', value: '' })
    await expect(first).resolves.toEqual({ id: 'ok', value: 'one' })
    await expect(second).resolves.toEqual({ id: 'cancel', value: '' })
  })

  it('ignores a second answer to the same dialog', async () => {
    const queue = new DialogQueue()
    const answer = queue.show({ title: 'Once', buttons: [] })
    const { done } = queue.list[0]
    void queue.show({ title: 'Next', buttons: [] })
    done({ id: 'ok', value: 'a' })
    const listAfterFirst = queue.list
    done({ id: 'cancel', value: 'b' })
    expect(queue.list).toBe(listAfterFirst)
    expect(queue.list.map((entry) => entry.title)).toEqual(['Next'])
    await expect(answer).resolves.toEqual({ id: 'ok', value: 'a' })
  })

  it('takes a dialog down unanswered when it is withdrawn first, and not when the withdrawal fails', async () => {
    const queue = new DialogQueue()
    let withdraw: () => void = () => {}
    const withdrawn = queue.show({ title: 'Late', buttons: [] }, new Promise<void>((resolve) => (withdraw = resolve)))
    const kept = queue.show({ title: 'Kept', buttons: [] }, Promise.reject(new Error('failed')))
    withdraw()
    await expect(withdrawn).resolves.toEqual({ id: '', value: '' })
    await Promise.resolve()
    expect(queue.list.map((entry) => entry.title)).toEqual(['Kept'])
    queue.list[0].done({ id: 'ok', value: '' })
    await expect(kept).resolves.toEqual({ id: 'ok', value: '' })
  })

  it('replaces the list on every change instead of changing it', () => {
    const queue = new DialogQueue()
    const before = queue.list
    void queue.show({ title: 'A', buttons: [] })
    expect(queue.list).not.toBe(before)
    expect(before).toEqual([])
  })

  it('asks an alert with one primary OK button', async () => {
    const queue = new DialogQueue()
    const answer = queue.alert('Could not save', 'disk full')
    const [shown] = queue.list
    expect(shown).toMatchObject({ title: 'Could not save', message: 'disk full' })
    expect(shown.buttons).toEqual([{ id: 'ok', label: 'OK', primary: true }])
    shown.done({ id: 'ok', value: '' })
    await expect(answer).resolves.toEqual({ id: 'ok', value: '' })
  })

  it.each([
    [false, { id: 'yes', label: 'Remove', primary: true, danger: false }],
    [true, { id: 'yes', label: 'Remove', primary: false, danger: true }],
  ])('styles the yes button of a confirmation with danger %s', (danger, yes) => {
    const queue = new DialogQueue()
    void queue.confirm('Remove package?', 'gone', 'Remove', danger)
    expect(queue.list[0].buttons).toEqual([yes, { id: 'cancel', label: 'Cancel' }])
  })

  it.each([
    ['yes', true],
    ['cancel', false],
    ['ok', false],
  ])('answers a confirmation with %s as %s', async (id, expected) => {
    const queue = new DialogQueue()
    const answer = queue.confirm('Close tab?', '', 'Close')
    queue.list[0].done({ id, value: '' })
    await expect(answer).resolves.toBe(expected)
  })
})

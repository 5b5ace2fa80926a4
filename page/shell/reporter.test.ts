import { describe, expect, it, vi } from 'vitest'
import { createReporter, installReporter, reportBudget } from './reporter'

function namedError(name: string | undefined, message: string, stack?: string) {
  return { name, message, stack }
}

async function reported(values: unknown[]) {
  const send = vi.fn(async (text: string) => text)
  const report = createReporter(send)
  values.forEach(report)
  await new Promise((resolve) => setTimeout(resolve))
  return send.mock.calls.map(([text]) => text)
}

describe('error reporter', () => {
  it.each([
    ['a plain string', 'boom', 'boom'],
    [
      'an error with name, message and stack',
      namedError('TypeError', 'x is not a function', 'at f (a.js:1)'),
      'TypeError: x is not a function\nat f (a.js:1)',
    ],
    ['an error without a name', namedError(undefined, 'odd'), 'Error: odd'],
    ['null', null, 'null'],
    ['undefined', undefined, 'undefined'],
    ['a number', 42, '42'],
    ['an object without a prototype', Object.create(null), '[object Object]'],
    ['a message that is not text', { message: 7 }, 'Error: 7'],
  ])('reports %s', async (_, value, text) => {
    expect(await reported([value])).toEqual([text])
  })

  it.each([['Canceled'], ['Canceled: Canceled'], ['ResizeObserver loop completed with undelivered notifications.']])(
    'drops %j without using the budget',
    async (message) => {
      const ignored = Array.from({ length: 10 }, () => ({ name: 'Error', message }))
      const counted = Array.from({ length: reportBudget + 1 }, (_, i) => new Error(`failure ${i}`))
      const texts = await reported([...ignored, ...counted, message])
      expect(texts).toHaveLength(reportBudget)
      expect(texts[0]).toMatch(/^Error: failure 0\n/)
    },
  )

  it('filters on the message, not on the name in front of it', async () => {
    expect(await reported([namedError('Canceled', 'real failure')])).toEqual(['Canceled: real failure'])
  })

  it('ignores a failed send', async () => {
    const send = vi.fn(() => Promise.reject(new Error('engine gone')))
    const report = createReporter(send)
    report('one')
    report('two')
    await new Promise((resolve) => setTimeout(resolve))
    expect(send).toHaveBeenCalledTimes(2)
  })

  it('takes the error object of an error event, else its message, and the reason of a rejection', () => {
    const target = new EventTarget()
    const report = vi.fn()
    installReporter(target as unknown as Window, report)
    const error = new Error('thrown')
    target.dispatchEvent(Object.assign(new Event('error'), { error, message: 'Uncaught Error: thrown' }))
    target.dispatchEvent(Object.assign(new Event('error'), { error: null, message: 'Script error.' }))
    target.dispatchEvent(Object.assign(new Event('unhandledrejection'), { reason: undefined }))
    expect(report.mock.calls).toEqual([[error], ['Script error.'], [undefined]])
  })
})

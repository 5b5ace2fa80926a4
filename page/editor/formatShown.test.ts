import { describe, expect, it } from 'vitest'
import { settingsDefaults } from '../shell/settings.svelte'
import { format } from './format'
import { formatShown, type FormatSteps } from './formatShown'

function steps(text: string, cursorOffset: number, overrides: Partial<FormatSteps> = {}) {
  const log: unknown[][] = []
  let current = true
  const all: FormatSteps = {
    snapshot: () => ({ text, cursorOffset, isCurrent: () => current }),
    format: (code, offset) => format(code, offset, settingsDefaults),
    replace: (formatted, offset) => log.push(['replace', formatted, offset]),
    focus: () => log.push(['focus']),
    alert: async (message) => log.push(['alert', message]),
    ...overrides,
  }
  return { all, log, change: () => (current = false) }
}

describe('formatShown', () => {
  it('replaces the text, moves the cursor with it and focuses', async () => {
    const { all, log } = steps('foo(  a,b)', 8)
    await formatShown(all)
    expect(log).toEqual([['replace', 'foo(a, b);\n', 7], ['focus']])
  })

  it('makes no edit for text already formatted, but focuses', async () => {
    const { all, log } = steps('foo(a, b);\n', 0)
    await formatShown(all)
    expect(log).toEqual([['focus']])
  })

  it('counts a negative cursor offset as 0', async () => {
    const { all, log } = steps('x=1', 0, { format: async () => ({ formatted: 'x = 1;\n', cursorOffset: -1 }) })
    await formatShown(all)
    expect(log[0]).toEqual(['replace', 'x = 1;\n', 0])
  })

  it('drops the answer when the model changed meanwhile', async () => {
    const { all, log, change } = steps('x=1', 0)
    const running = formatShown(all)
    change()
    await running
    expect(log).toEqual([])
  })

  it.each([
    ['a syntax error, with its message', 'const = 1', undefined, /Unexpected token \(1:7\)/],
    ['a failure that is not an error object', 'x', async () => Promise.reject('chunk gone'), /^chunk gone$/],
  ])('reports %s and leaves the text', async (_case, text, failing, message) => {
    const { all, log } = steps(text, 0, failing ? { format: failing } : {})
    await formatShown(all)
    expect(log).toHaveLength(1)
    expect(log[0][0]).toBe('alert')
    expect(log[0][1]).toMatch(message)
  })

  it('does nothing without a shown model', async () => {
    const { all, log } = steps('', 0, { snapshot: () => null })
    await formatShown(all)
    expect(log).toEqual([])
  })
})

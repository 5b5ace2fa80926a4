import { describe, expect, it } from 'vitest'
import { wrappedLines } from './textHeight'

describe('wrappedLines', () => {
  it.each([
    ['one short text', ['line 1'], 20, 1],
    ['texts that fill a line exactly', ['12345', '1234'], 10, 1],
    ['a space that starts the next line', ['12345', '12345'], 10, 2],
    ['a long text over three lines', ['x'.repeat(25)], 10, 3],
    ['a text exactly two lines wide', ['x'.repeat(20)], 10, 2],
    ['a long text that starts inside a line', ['123', 'x'.repeat(25)], 10, 3],
    ['a long line inside a text', ['ab\n' + 'x'.repeat(21) + '\nc'], 10, 5],
    ['a text that ends with a line break', ['a\n', 'b'], 10, 2],
    ['line breaks inside a text', ['a\nb\nc'], 10, 3],
    ['a text after a line break continues that line', ['a\nb', 'c'], 10, 2],
    ['no text', [], 10, 1],
    ['ten thousand short lines', Array.from({ length: 10000 }, () => 'line 1234'), 72, Math.ceil(100000 / 72)],
  ])('%s', (_, texts, columns, lines) => {
    expect(wrappedLines(texts as string[], columns as number)).toBe(lines)
  })
})

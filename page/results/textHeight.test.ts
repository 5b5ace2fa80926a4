import { describe, expect, it } from 'vitest'
import { GrowingParagraphs, lineLengths, wrappedLines } from './textHeight'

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

describe('GrowingParagraphs', () => {
  const texts = (from: number, count: number) => Array.from({ length: count }, (_, index) => `entry ${from + index}`)
  const lengths = (text: string) => lineLengths(text)

  // Each step asks for the lines of some texts; every answer must be the whole count of that paragraph.
  it.each<[string, [string[], number, number, number][]]>([
    [
      'a paragraph that grows',
      [
        [texts(0, 10), 0, 10, 20],
        [texts(0, 500), 0, 500, 20],
        [texts(0, 900), 0, 900, 20],
      ],
    ],
    [
      'its part past a start that moves on',
      [
        [texts(0, 500), 100, 500, 20],
        [texts(0, 600), 140, 600, 20],
      ],
    ],
    [
      'a paragraph asked for fewer texts',
      [
        [texts(0, 500), 0, 500, 20],
        [texts(0, 500), 0, 200, 20],
      ],
    ],
    [
      'a paragraph at a new width',
      [
        [texts(0, 500), 0, 500, 20],
        [texts(0, 500), 0, 500, 33],
      ],
    ],
    [
      'new texts under the same key',
      [
        [texts(0, 500), 0, 500, 20],
        [texts(7, 500), 0, 500, 20],
      ],
    ],
  ])('counts %s as a whole', (_, steps) => {
    const paragraphs = new GrowingParagraphs<string>()
    for (const [all, start, end, columns] of steps) {
      expect(paragraphs.lines('L1', all, start, end, columns, lengths)).toBe(
        wrappedLines(all.slice(start, end), columns),
      )
    }
  })

  it('counts no more texts than allowed, estimates the rest from those counted, and catches up later', () => {
    const paragraphs = new GrowingParagraphs<string>()
    const counted: string[] = []
    const counting = (text: string) => (counted.push(text), lengths(text))
    const all = texts(0, 1000)
    const whole = wrappedLines(all, 20)
    paragraphs.allow(300)
    const first = paragraphs.lines('L1', all, 0, 1000, 20, counting)
    const second = paragraphs.lines('L2', all, 0, 1000, 20, counting)
    expect(counted).toHaveLength(300)
    expect(paragraphs.behind).toBe(true)
    // The estimate holds the 700 texts left at the rate of the 300 counted.
    expect(first).toBe(
      wrappedLines(all.slice(0, 300), 20) + Math.ceil((700 * wrappedLines(all.slice(0, 300), 20)) / 300),
    )
    expect(Math.abs(first - whole) / whole).toBeLessThan(0.05)
    expect(second).toBe(1000)
    paragraphs.allow(1500)
    expect(paragraphs.lines('L1', all, 0, 1000, 20, counting)).toBe(whole)
    expect(paragraphs.behind).toBe(false)
    paragraphs.lines('L2', all, 0, 1000, 20, counting)
    expect([counted.length, paragraphs.behind]).toEqual([1800, true])
    paragraphs.allow(1000)
    expect(paragraphs.lines('L2', all, 0, 1000, 20, counting)).toBe(whole)
    expect(paragraphs.behind).toBe(false)
    expect(counted).toHaveLength(2000)
  })
})

import { describe, expect, it } from 'vitest'
import { licenseChunks } from './licenseChunks'

const lines = (count: number, from = 1) => Array.from({ length: count }, (_, index) => `line ${from + index}`)

describe('licenseChunks', () => {
  it.each([
    ['one line without a line feed', 'MIT', [1]],
    ['the empty text', '', [1]],
    ['199 lines', lines(199).join('\n'), [199]],
    ['exactly 200 lines', lines(200).join('\n'), [200]],
    ['200 lines and a final line feed (an empty 201st line)', lines(200).join('\n') + '\n', [200, 1]],
    ['201 lines', lines(201).join('\n'), [200, 1]],
    ['400 lines', lines(400).join('\n'), [200, 200]],
    ['401 lines', lines(401).join('\n'), [200, 200, 1]],
  ])('cuts %s into chunks of %j lines', (_, text, sizes) => {
    const chunks = licenseChunks(text)
    expect(chunks.map((chunk) => chunk.split('\n').length)).toEqual(sizes)
    expect(chunks.join('\n')).toBe(text)
  })

  it('keeps the lines in order, the last chunk holding the rest', () => {
    const [first, second] = licenseChunks(lines(201).join('\n'))
    expect(first.split('\n').at(-1)).toBe('line 200')
    expect(second).toBe('line 201')
  })
})

import { describe, expect, it } from 'vitest'
import { withoutErrorName } from './errorName'

describe('withoutErrorName', () => {
  it.each([
    ['TypeError: x is not a function', 'x is not a function'],
    ['Error: boom', 'boom'],
    ['My_Error2Error: custom', 'custom'],
    ['Error: ', 'Error: '],
    ['Error: \nmessage on the next line', 'Error: \nmessage on the next line'],
    ['Error: \r\nmessage', 'Error: \r\nmessage'],
    ['Uncaught TypeError: z', 'Uncaught TypeError: z'],
    ['RangeError: a\nRangeError: b', 'a\nRangeError: b'],
    ['no name here', 'no name here'],
    ['Error:boom', 'Error:boom'],
  ])('%j shows %j', (text, shown) => {
    expect(withoutErrorName(text)).toBe(shown)
  })
})

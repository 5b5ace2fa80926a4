import { describe, expect, it } from 'vitest'
import { scrollLink } from './scrollLink'

describe('scrollLink', () => {
  it.each([
    ['standard', true, false, false],
    ['standard', false, false, false],
    ['synchronous', true, true, false],
    ['synchronous', false, true, false],
    ['automatic', true, true, false],
    ['automatic', false, false, true],
  ])('%s with matchLines %s: linked %s, follow %s', (scrolling, matchLines, linked, follow) => {
    expect(scrollLink(scrolling, matchLines)).toEqual({ linked, follow })
  })
})

import { describe, expect, it } from 'vitest'
import { StickToEnd, consoleTagKey } from './consoleRows'

describe('consoleTagKey', () => {
  it.each([
    ['log', 'logTag'],
    ['note', 'logTag'],
    ['warn', 'warning'],
    ['error-log', 'error'],
    ['error', 'error'],
    ['toString', 'logTag'],
  ])('%s -> %s', (kind, key) => {
    expect(consoleTagKey(kind)).toBe(key)
  })
})

describe('StickToEnd', () => {
  // A box 100 px high whose rows are `scrollHeight` px.
  const box = (scrollHeight: number, scrollTop: number) => ({ scrollHeight, scrollTop, clientHeight: 100 })

  it('follows new rows from the start, and while the user stays within 8 px of the end', () => {
    const stick = new StickToEnd()
    const rows = box(300, 0)
    stick.follow(rows, 'console')
    expect(rows.scrollTop).toBe(300)
    rows.scrollTop = 193
    stick.scrolled(rows)
    Object.assign(rows, { scrollHeight: 400 })
    stick.follow(rows, 'console')
    expect(rows.scrollTop).toBe(400)
  })

  it('stays put after the user scrolls up by 8 px or more, until they come back near the end', () => {
    const stick = new StickToEnd()
    const rows = box(300, 192)
    stick.scrolled(rows)
    Object.assign(rows, { scrollHeight: 400 })
    stick.follow(rows, 'console')
    expect(rows.scrollTop).toBe(192)
    rows.scrollTop = 295
    stick.scrolled(rows)
    Object.assign(rows, { scrollHeight: 500 })
    stick.follow(rows, 'console')
    expect(rows.scrollTop).toBe(500)
  })

  it('never moves the errors view, and keeps one flag for both views', () => {
    const stick = new StickToEnd()
    const rows = box(300, 0)
    stick.follow(rows, 'errors')
    expect(rows.scrollTop).toBe(0)
    stick.follow(rows, 'console')
    expect(rows.scrollTop).toBe(300)
  })
})

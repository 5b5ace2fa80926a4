import { afterEach, describe, expect, it, vi } from 'vitest'
import { FrameQueue } from './clock'

/** A stand-in for the window's animation frames, run by hand. */
function windowFrames() {
  const frames = new Map<number, () => void>()
  let last = 0
  vi.stubGlobal('requestAnimationFrame', (callback: () => void) => {
    frames.set(++last, callback)
    return last
  })
  vi.stubGlobal('cancelAnimationFrame', (handle: number) => frames.delete(handle))
  return {
    waiting: () => frames.size,
    run() {
      const due = [...frames.values()]
      frames.clear()
      for (const callback of due) callback()
    },
  }
}

afterEach(() => {
  vi.unstubAllGlobals()
})

describe('FrameQueue', () => {
  it('runs the callbacks asked for before a frame in one window frame, in order, and later ones in the next', () => {
    const frames = windowFrames()
    const queue = new FrameQueue()
    const ran: string[] = []
    queue.request(() => ran.push('tab'))
    queue.request(() => {
      ran.push('pane')
      queue.request(() => ran.push('pane again'))
    })
    expect(frames.waiting()).toBe(1)
    frames.run()
    expect(ran).toEqual(['tab', 'pane'])
    frames.run()
    expect(ran).toEqual(['tab', 'pane', 'pane again'])
    expect(frames.waiting()).toBe(0)
  })

  it('leaves out a cancelled callback, and asks for no frame once none is left', () => {
    const frames = windowFrames()
    const queue = new FrameQueue()
    const ran: string[] = []
    const first = queue.request(() => ran.push('first'))
    const second = queue.request(() => ran.push('second'))
    queue.cancel(first)
    expect(frames.waiting()).toBe(1)
    queue.cancel(second)
    expect(frames.waiting()).toBe(0)
    queue.request(() => ran.push('third'))
    frames.run()
    expect(ran).toEqual(['third'])
  })

  it('runs the others when one callback throws, and lets the error through afterwards', async () => {
    const frames = windowFrames()
    const queue = new FrameQueue()
    const ran: string[] = []
    const thrown = new Promise((resolve) => vi.stubGlobal('queueMicrotask', (task: () => void) => resolve(task)))
    queue.request(() => {
      throw new Error('broken view')
    })
    queue.request(() => ran.push('after'))
    frames.run()
    expect(ran).toEqual(['after'])
    expect(await thrown).toThrow('broken view')
  })
})

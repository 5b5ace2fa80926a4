// @vitest-environment happy-dom
import { describe, expect, it } from 'vitest'
import { dragSplitter } from './dragSplitter'

function pointer(type: string, x: number, y: number): PointerEvent {
  return new PointerEvent(type, { clientX: x, clientY: y, pointerId: 7, cancelable: true })
}

function setUp(box: { left: number; top: number; width: number; height: number }) {
  const container = document.createElement('div')
  container.getBoundingClientRect = () => ({ ...box, right: 0, bottom: 0, x: box.left, y: box.top, toJSON() {} })
  const splitter = document.createElement('div')
  container.append(splitter)
  const stored: number[] = []
  const dragging: boolean[] = []
  const captured: number[] = []
  splitter.setPointerCapture = (id) => captured.push(id)
  const press = (event: MouseEvent) =>
    dragSplitter(event, {
      container,
      stacked: false,
      store: (percent) => stored.push(percent),
      ondragging: (on) => dragging.push(on),
    })
  splitter.addEventListener('pointerdown', press)
  splitter.addEventListener('mousedown', press)
  return { splitter, stored, dragging, captured }
}

describe('dragSplitter', () => {
  // A press after a drag and drop in the page comes as a mousedown alone.
  it.each([
    ['pointerdown', pointer('pointerdown', 100, 0), 7],
    ['mousedown', new MouseEvent('mousedown', { clientX: 100, cancelable: true }), 1],
  ])('stores the clamped share at every move until the pointer is released, once, from a %s', (_, press, pointerId) => {
    const { splitter, stored, dragging, captured } = setUp({ left: 0, top: 0, width: 200, height: 100 })
    splitter.dispatchEvent(press)
    expect(press.defaultPrevented).toBe(true)
    expect(captured).toEqual([pointerId])
    splitter.dispatchEvent(pointer('pointermove', 75.04, 0))
    splitter.dispatchEvent(pointer('pointermove', 500, 0))
    splitter.dispatchEvent(pointer('pointerup', 500, 0))
    splitter.dispatchEvent(pointer('pointercancel', 500, 0))
    splitter.dispatchEvent(pointer('pointermove', 100, 0))
    expect(stored[0]).toBeCloseTo(37.52, 10)
    expect(stored.slice(1)).toEqual([90])
    expect(dragging).toEqual([true, false])
  })

  it('changes nothing while the container has no size', () => {
    const { splitter, stored } = setUp({ left: 0, top: 0, width: 0, height: 0 })
    splitter.dispatchEvent(pointer('pointerdown', 0, 0))
    splitter.dispatchEvent(pointer('pointermove', 10, 0))
    expect(stored).toEqual([])
  })
})

import { describe, expect, it } from 'vitest'
import {
  FIRST_ALLOWANCE,
  PaneLayout,
  RUN_SIZE,
  groupMargins,
  type GroupPiece,
  type GroupReading,
  type PaneView,
} from './paneLayout'
import type { OutputGroup } from './grouping'

const grid = (line: number) => (Math.max(1, line) - 1) * 24
type Entry = { id: number; line: number | null }
const group = (line: number, count: number, firstId = 1): OutputGroup<Entry> => ({
  line,
  key: `L${line}`,
  entries: Array.from({ length: count }, (_, index) => ({ id: firstId + index, line })),
})

/**
 * Measures a plan as a layout of 24 px lines would: every entry takes 10 px
 * of a 100 px line, so each line holds ten entries and a line starting at an
 * entry in the middle of the run begins there after its indent.
 */
function readPlan(view: PaneView<Entry>): GroupReading[] {
  return view.pieces.flatMap((piece) => {
    if (piece.kind !== 'group') return []
    const runs = piece.pieces.filter((part): part is Extract<GroupPiece, { kind: 'run' }> => part.kind === 'run')
    const height = piece.pieces.reduce(
      (sum, part) => sum + (part.kind === 'gap' ? part.height : runHeight(part) - part.pull),
      0,
    )
    return [
      {
        index: piece.index,
        height,
        runs: runs.map((run) => ({
          start: run.start,
          end: run.end,
          height: runHeight(run),
          breaks: Array.from({ length: run.end - run.start }, (_, offset) => run.start + offset)
            .filter((at) => at > run.start && (at * 10) % 100 < 10)
            .map((at) => ({ at, indent: 0, pull: 0 })),
        })),
      },
    ]
  })
}

function runHeight(run: { start: number; end: number; indent: number }): number {
  return Math.ceil((run.indent + (run.end - run.start) * 10) / 100) * 24
}

/** Plans and measures until the plan is stable, frame after frame, until nothing waits to be drawn. */
function settle(
  layout: PaneLayout,
  groups: OutputGroup<Entry>[],
  top: number,
  bottom: number,
  estimate?: (group: OutputGroup<Entry>, start: number, end: number) => number,
  readsAs?: (group: OutputGroup<Entry>) => string | null,
): PaneView<Entry> {
  for (let pass = 0; pass < 1000; pass++) {
    const view = layout.view(groups, grid, top, bottom, estimate, undefined, readsAs)
    if (layout.measured(groups, readPlan(view))) continue
    if (!view.busy) {
      // As the pane does once nothing waits: what comes next is drawn in the frame it arrives in.
      layout.rest()
      return view
    }
    layout.nextFrame()
  }
  throw new Error('the plan never settled')
}

describe('PaneLayout', () => {
  it('draws a flood a frame at a time, and then only the runs near the viewport', () => {
    const layout = new PaneLayout()
    const groups = [group(1, 3000)]
    const first = layout.view(groups, grid, 0, 240)
    expect(first.busy).toBe(true)
    const view = settle(layout, groups, 0, 240)
    const runs = (view.pieces[0] as { pieces: GroupPiece[] }).pieces.filter((part) => part.kind === 'run')
    expect(runs.length).toBeGreaterThan(0)
    expect(runs.every((run) => run.kind === 'run' && run.end - run.start <= RUN_SIZE)).toBe(true)
    // 3,000 entries at ten a line: 300 lines, ending with a gap for the runs below the viewport.
    expect(view.pieces.at(-1)).toMatchObject({ kind: 'group' })
    const gap = (view.pieces[0] as { pieces: GroupPiece[] }).pieces.at(-1)
    expect(gap?.kind).toBe('gap')
  })

  it('draws as many entries a frame as fit the time a frame may take, from a few dozen to a few hundred', () => {
    const layout = new PaneLayout()
    const groups = [group(1, 100000)]
    const everywhere = 1e9
    let drawn = 0
    // One frame in which drawing an entry takes `msPerEntry`: answers how many entries it drew.
    const frame = (msPerEntry: number): number => {
      let view = layout.view(groups, grid, 0, everywhere)
      while (layout.measured(groups, readPlan(view))) view = layout.view(groups, grid, 0, everywhere)
      const runs = (view.pieces[0] as { pieces: GroupPiece[] }).pieces.filter((part) => part.kind === 'run')
      const added = Math.max(...runs.map((run) => run.end)) - drawn
      drawn += added
      layout.frameDrawn(added * msPerEntry)
      layout.nextFrame()
      return added
    }
    const slow = Array.from({ length: 12 }, () => frame(2))
    expect(slow.at(-1)).toBeGreaterThan(0)
    expect(slow.at(-1)).toBeLessThanOrEqual(20)
    const quick = Array.from({ length: 12 }, () => frame(0.01))
    expect(quick.at(-1)).toBeGreaterThanOrEqual(200)
  })

  it('draws no more in a frame that took its time, and after a pause starts from a few entries again', () => {
    const layout = new PaneLayout()
    const drawnBy = (view: PaneView<Entry>) =>
      Math.max(
        0,
        ...view.pieces.flatMap((piece) =>
          piece.kind === 'group' ? piece.pieces.flatMap((part) => (part.kind === 'run' ? [part.end] : [])) : [],
        ),
      )
    // Quick frames let the allowance grow to hundreds of entries.
    const first = [group(1, 100000)]
    let view = layout.view(first, grid, 0, 1e9)
    for (let frame = 0; frame < 12; frame++) {
      while (layout.measured(first, readPlan(view))) view = layout.view(first, grid, 0, 1e9)
      layout.frameDrawn(1)
      layout.nextFrame()
      view = layout.view(first, grid, 0, 1e9)
    }
    const before = drawnBy(view)
    layout.measured(first, readPlan(view))
    layout.drawing(1000)
    const spent = layout.view(first, grid, 0, 1e9)
    // A measured run may be cut back to its last line break, never drawn on.
    expect([drawnBy(spent) <= before, spent.busy]).toEqual([true, true])

    layout.rest()
    // What arrives after the pause may cost far more an entry: it starts small.
    const next = [group(1, 3000, 200000)]
    expect(drawnBy(layout.view(next, grid, 0, 1e9))).toBe(FIRST_ALLOWANCE)
  })

  it.each([
    { name: 'short entries', weight: 1, firstFrame: FIRST_ALLOWANCE, longestRun: 30 },
    { name: 'entries ten times as long', weight: 10, firstFrame: 4, longestRun: 10 },
    { name: 'entries longer than a frame may take', weight: 100, firstFrame: 1, longestRun: 10 },
  ])('counts $name for what they cost: in a frame, and in a run', ({ weight, firstFrame, longestRun }) => {
    const layout = new PaneLayout<Entry>(() => weight)
    const groups = [group(1, 300)]
    const first = layout.view(groups, grid, 0, 1e9)
    const drawn = (first.pieces[0] as { pieces: GroupPiece[] }).pieces.filter((part) => part.kind === 'run')
    expect(drawn.map((run) => run.end - run.start)).toEqual([firstFrame])
    // The fake layout starts a line at every tenth entry: a run is cut at the last
    // of them once it weighs a run's size (40 short entries, four of ten times the weight).
    const view = settle(layout, groups, 0, 1e9)
    const runs = (view.pieces[0] as { pieces: GroupPiece[] }).pieces.flatMap((part) =>
      part.kind === 'run' ? [part.end - part.start] : [],
    )
    expect(runs.reduce((sum, size) => sum + size, 0)).toBe(300)
    expect(Math.max(...runs)).toBe(longestRun)
  })

  it('places a group after a long one below its end, whichever part of the long one is drawn', () => {
    const layout = new PaneLayout()
    const groups = [group(1, 3000), group(10, 1, 5000)]
    // 3,000 entries, ten a line: 300 lines of 24 px.
    const end = 300 * 24
    const view = settle(layout, groups, end, end + 240)
    const pieces = view.pieces
    const before = pieces.findIndex((piece) => piece.kind === 'group' && piece.index === 1)
    let y = 0
    for (const piece of pieces.slice(0, before)) {
      if (piece.kind === 'gap') y += piece.height
      else y += piece.margin + readPlan({ pieces: [piece], busy: false, aroundLater: false })[0].height
    }
    const last = pieces[before] as { margin: number }
    expect(y + last.margin).toBe(end)
  })

  it('starts a run cut inside a line where the entry stood, pulled up over that line', () => {
    const layout = new PaneLayout()
    const groups = [group(1, RUN_SIZE + 20)]
    // Frames draw the first run up to a run's size, finding no line to cut it at.
    let reading = readPlan(layout.view(groups, grid, 0, 240))
    while (reading[0].runs[0].end < RUN_SIZE) {
      reading[0].runs[0].breaks = []
      layout.measured(groups, reading)
      layout.nextFrame()
      reading = readPlan(layout.view(groups, grid, 0, 240))
    }
    // The line that starts inside an entry: its first whole entry stands 35 px in.
    reading[0].runs[0].breaks = [{ at: RUN_SIZE - 5, indent: 35, pull: 24 }]
    expect(layout.measured(groups, reading)).toBe(true)
    layout.nextFrame()
    const next = settle(layout, groups, 0, 10000)
    const runs = (next.pieces[0] as { pieces: GroupPiece[] }).pieces
    expect(runs).toEqual([
      { kind: 'run', start: 0, end: RUN_SIZE - 5, cut: true, indent: 0, pull: 0 },
      { kind: 'run', start: RUN_SIZE - 5, end: RUN_SIZE + 20, cut: false, indent: 35, pull: 24 },
    ])
  })

  it('measures everything again after the width changed, keeping the old heights until then', () => {
    const layout = new PaneLayout()
    const groups = [group(1, 30), group(40, 1, 100)]
    settle(layout, groups, 0, 240)
    layout.reflow()
    const view = layout.view(groups, grid, 0, 240)
    expect(view.pieces.filter((piece) => piece.kind === 'group')).toHaveLength(2)
    // The second group keeps its place from the first group's old height until measured again.
    expect(view.pieces[1]).toMatchObject({ kind: 'group', index: 1, margin: grid(40) - 3 * 24 })
  })

  it('leaves a long group undrawn below the viewport, and places what follows exactly once scrolled to', () => {
    const layout = new PaneLayout()
    const groups = [group(1, 3000), group(400, 1, 5000)]
    // Twice the real height: a poor estimate that measurement must replace.
    const estimate = (_: OutputGroup<Entry>, start: number, end: number) => Math.ceil((end - start) / 10) * 48
    const top = settle(layout, groups, 0, 240, estimate)
    const first = top.pieces[0] as { pieces: GroupPiece[] }
    const drawnEnd = Math.max(...first.pieces.map((part) => (part.kind === 'run' ? part.end : 0)))
    expect(drawnEnd).toBeLessThan(500)
    expect(top.busy).toBe(false)
    const tail = first.pieces.at(-1) as { kind: string; key: string; height: number }
    expect(tail).toMatchObject({ kind: 'gap', key: 'tail' })
    expect(tail.height).toBeGreaterThan(estimate(groups[0], 500, 3000))
    // 3,000 entries, ten a line: 300 lines of 24 px; line 400 stands lower, so the next group sits at its line.
    const end = settle(layout, groups, grid(400), grid(400) + 240, estimate)
    expect(end.pieces.find((piece) => piece.kind === 'group' && piece.index === 1)).toMatchObject({
      margin: grid(400) - 300 * 24,
    })
  })

  it('places the groups of a new run that read as measured ones without drawing them, unless near the viewport', () => {
    // 300 groups of one entry, one every other line; the second run's groups have new entries.
    const run = (firstId: number) => Array.from({ length: 300 }, (_, i) => group(2 * i + 1, 1, firstId + i))
    const drawnOf = (view: PaneView<Entry>) => view.pieces.filter((piece) => piece.kind === 'group')
    const marginsOf = (view: PaneView<Entry>) => drawnOf(view).map((piece) => piece.kind === 'group' && piece.margin)
    const cases: [string, (group: OutputGroup<Entry>) => string | null, (drawn: number) => boolean][] = [
      ['read alike', (each) => `${each.entries.length}`, (drawn) => drawn < 50],
      ['cannot tell', () => null, (drawn) => drawn === 300],
    ]
    for (const [name, readsAs, drawnAgain] of cases) {
      const layout = new PaneLayout()
      const first = settle(layout, run(1), 0, 240, undefined, readsAs)
      const drawn = new Set<number>()
      const second = run(1000)
      for (let pass = 0; pass < 1000; pass++) {
        const view = layout.view(second, grid, 0, 240, undefined, undefined, readsAs)
        for (const piece of drawnOf(view)) if (piece.kind === 'group') drawn.add(piece.index)
        if (layout.measured(second, readPlan(view))) continue
        if (!view.busy) break
        layout.nextFrame()
      }
      expect([name, drawnAgain(drawn.size)]).toEqual([name, true])
      expect(marginsOf(layout.view(second, grid, 0, 240, undefined, undefined, readsAs))).toEqual(marginsOf(first))
    }
  })

  it('draws what a jump shows at once, and what lies around it once the jumps stop', () => {
    const layout = new PaneLayout()
    const groups = [group(1, 3000)]
    const runsAt = (top: number) => {
      const view = layout.view(groups, grid, top, top + 240)
      const runs = (view.pieces[0] as { pieces: GroupPiece[] }).pieces.filter((part) => part.kind === 'run')
      while (layout.measured(groups, readPlan(view))) continue
      return { runs: runs.length, later: view.aroundLater }
    }
    // Everything drawn once, then the viewport at the top: 300 lines of 24 px.
    settle(layout, groups, 0, 1e9)
    settle(layout, groups, 0, 240)
    expect(runsAt(100).later).toBe(false)
    const jumped = runsAt(4000)
    expect(jumped.later).toBe(true)
    // The frame asked for before the jump may come in the jump's own frame: it draws no more.
    layout.nextFrame()
    expect(runsAt(4000)).toEqual(jumped)
    layout.nextFrame()
    const around = runsAt(4000)
    expect(around.later).toBe(false)
    expect(around.runs).toBeGreaterThan(2 * jumped.runs)
  })

  it('draws what waits in the frames it asks for, not in a scroll’s', () => {
    const layout = new PaneLayout()
    const groups = [group(1, 3000)]
    // How far the group's drawn runs reach, and whether entries wait.
    const drawnTo = (top: number) => {
      const view = layout.view(groups, grid, top, top + 240)
      while (layout.measured(groups, readPlan(view))) continue
      const parts = view.pieces.flatMap((piece) => (piece.kind === 'group' ? piece.pieces : []))
      return { end: Math.max(0, ...parts.map((part) => (part.kind === 'run' ? part.end : 0))), busy: view.busy }
    }
    // Drawn as far as the top's reach, then idle, with a frame's entries to draw when output comes.
    settle(layout, groups, 0, 240)
    const idle = drawnTo(0)
    layout.scrolled()
    const scrolled = drawnTo(3000)
    expect([scrolled.end <= idle.end, scrolled.busy]).toEqual([true, true])
    layout.nextFrame()
    expect(drawnTo(3000).end).toBeGreaterThan(idle.end)
  })

  it('keeps the run that holds a selection’s end drawn when the viewport moves far from it', () => {
    const layout = new PaneLayout()
    const groups = [group(1, 3000)]
    settle(layout, groups, 6000, 6240)
    const runsOf = (view: PaneView<Entry>) =>
      (view.pieces[0] as { pieces: GroupPiece[] }).pieces.flatMap((part) => (part.kind === 'run' ? [part.start] : []))
    expect(runsOf(layout.view(groups, grid, 6000, 6240))).not.toContain(0)
    expect(runsOf(layout.view(groups, grid, 6000, 6240, undefined, new Map([['L1', [5]]])))).toContain(0)
  })
})

describe('groupMargins', () => {
  it.each([
    { name: 'each group at the top of its line', heights: [24, 24, 24], lines: [4, 6, 8], margins: [72, 24, 24] },
    { name: 'a tall group pushes the next below its end', heights: [96, 24], lines: [1, 2], margins: [0, 0] },
    { name: 'a tall group only pushes as far as it reaches', heights: [48, 24], lines: [1, 5], margins: [0, 48] },
    { name: 'line-less groups follow directly', heights: [24, 24, 24], lines: [3, null, null], margins: [48, 0, 0] },
    { name: 'no lines (matchLines off) gives no margins', heights: [24, 30], lines: [null, null], margins: [0, 0] },
    { name: 'a missing block counts as zero height', heights: [24], lines: [2, 3], margins: [24, 0] },
    { name: 'no groups', heights: [], lines: [], margins: [] },
  ])('$name', ({ heights, lines, margins }) => {
    expect(groupMargins(heights, lines, grid)).toEqual(margins)
  })

  it('never places a group above the end of an earlier one, even when line tops go backwards', () => {
    const tops: Record<number, number> = { 1: 100, 2: 10 }
    expect(groupMargins([24, 24], [1, 2], (line) => tops[line])).toEqual([100, 0])
  })
})

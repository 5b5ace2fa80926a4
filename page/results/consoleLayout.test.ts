import { describe, expect, it } from 'vitest'
import { BUTTON_BELOW, ConsoleLayout, ROW_GAP, estimatedRowHeight, indexOfId, type RowPiece } from './consoleLayout'

// Rows with ids 1..count, each estimated at 20 px: one every 24 px.
const rows = (count: number) => Array.from({ length: count }, (_, index) => ({ id: index + 1 }))
const line = 20
const step = line + ROW_GAP
const estimate = () => line

/** The pieces as text: drawn rows as index ranges, gaps as "gap start-end height". */
function read(pieces: RowPiece[]): string[] {
  const out: string[] = []
  for (const piece of pieces) {
    if (piece.kind === 'gap') out.push(`gap ${piece.start}-${piece.end} ${piece.height}`)
    else if (out.at(-1)?.startsWith('rows ') && Number(out.at(-1)!.split('-')[1]) === piece.index)
      out[out.length - 1] = out.at(-1)!.replace(/-\d+$/, `-${piece.index + 1}`)
    else out.push(`rows ${piece.index}-${piece.index + 1}`)
  }
  return out
}

// A viewport 200 px high draws its rows and those within the overscan of 600
// px on either side: 34 rows of 24 px reach past 800 px. Kept to the end, it
// draws 240 px above: 19 rows reach past 440 px.
const gapOf = (count: number) => count * step - ROW_GAP

describe('ConsoleLayout', () => {
  it.each<[string, { top: number; atEnd: boolean; kept?: number[] }, string[]]>([
    [
      'at the top, the rows within the overscan below',
      { top: 0, atEnd: false },
      ['rows 0-34', `gap 34-1000 ${gapOf(966)}`],
    ],
    [
      'at the end, the last rows however far the view was',
      { top: 0, atEnd: true },
      [`gap 0-981 ${gapOf(981)}`, 'rows 981-1000'],
    ],
    [
      'in the middle, gaps on both sides',
      { top: 500 * step, atEnd: false },
      [`gap 0-475 ${gapOf(475)}`, `rows 475-534`, `gap 534-1000 ${gapOf(466)}`],
    ],
    [
      "a selection's end far away stays drawn",
      { top: 0, atEnd: false, kept: [901] },
      ['rows 0-34', `gap 34-900 ${gapOf(866)}`, 'rows 900-901', `gap 901-1000 ${gapOf(99)}`],
    ],
  ])('draws %s', (_, { top, atEnd, kept }, expected) => {
    const layout = new ConsoleLayout()
    expect(read(layout.view(rows(1000), { top, height: 200, atEnd }, estimate, kept))).toEqual(expected)
  })

  it('stands gaps for measured rows at their measured heights', () => {
    const layout = new ConsoleLayout()
    const all = rows(1000)
    layout.view(all, { top: 0, height: 200, atEnd: false }, estimate)
    // The first row turned out three lines high.
    layout.measured(new Map([[1, 3 * line]]))
    const pieces = layout.view(all, { top: 20000, height: 200, atEnd: false }, estimate)
    expect(pieces[0]).toMatchObject({
      kind: 'gap',
      start: 0,
      height: gapOf(pieces[0].kind === 'gap' ? pieces[0].end : 0) + 2 * line,
    })
  })

  it('scrolls by what the rows above the viewport grew, and replans when any row differs from its estimate', () => {
    const layout = new ConsoleLayout()
    const all = rows(100)
    // Rows 0-4 lie above a viewport that starts at row 5; row 5 is in view.
    layout.view(all, { top: 5 * step, height: 100, atEnd: false }, estimate)
    expect(
      layout.measured(
        new Map([
          [3, 60],
          [6, 40],
        ]),
      ),
    ).toEqual({ changed: true, shift: 40 })
    // The same reading again is nothing new.
    expect(
      layout.measured(
        new Map([
          [3, 60],
          [6, 40],
        ]),
      ),
    ).toEqual({ changed: false, shift: 0 })
  })

  // A plan of rows that only grew counts only the new ones: whatever came
  // between, it must read as a plan made from nothing that knows the same
  // measured heights.
  type Between = (layout: ConsoleLayout, all: { id: number }[]) => (row: { id: number }) => number
  it.each<[string, Between, [number, number][]]>([
    ['rows that grew', () => estimate, []],
    [
      'rows measured before they grew',
      (layout) => {
        layout.measured(new Map([[995, 3 * line]]))
        return estimate
      },
      [[995, 3 * line]],
    ],
    ['rows estimated anew', () => () => 2 * line, []],
    [
      'rows planned with a measurement and then a change of width',
      (layout, all) => {
        layout.measured(new Map([[999, 3 * line]]))
        layout.view(all.slice(0, 1000), { top: 0, height: 200, atEnd: true }, estimate)
        layout.reflow()
        return estimate
      },
      [],
    ],
  ])('plans %s as a fresh plan does', (_, between, measured) => {
    const layout = new ConsoleLayout()
    const all = rows(1500)
    const viewport = { top: 0, height: 200, atEnd: true }
    layout.view(all.slice(0, 1000), viewport, estimate)
    const next = between(layout, all)
    const fresh = new ConsoleLayout()
    fresh.measured(new Map(measured))
    expect(read(layout.view(all, viewport, next))).toEqual(read(fresh.view(all, viewport, next)))
  })

  it('draws only the rows in view after a jump, and those around them once the jumps stop', () => {
    const layout = new ConsoleLayout()
    const all = rows(1000)
    const at = (top: number) => read(layout.view(all, { top, height: 200, atEnd: false }, estimate))
    at(0)
    // Row 400 stands at 9,600 px: 9 rows are in view.
    const jumped = at(9600)
    expect([jumped[1], layout.aroundLater]).toEqual(['rows 400-409', true])
    // The frame asked for before the jump may come in the jump's own frame: it draws no more.
    layout.nextFrame()
    expect(at(9600)[1]).toBe('rows 400-409')
    layout.nextFrame()
    expect([at(9600)[1], layout.aroundLater]).toEqual(['rows 375-434', false])
    // Kept to the end, rows that grow move the view without a jump.
    layout.view(rows(2000), { top: 0, height: 200, atEnd: true }, estimate)
    expect(layout.aroundLater).toBe(false)
  })

  it('lets measured heights go when the width or the font changes', () => {
    const layout = new ConsoleLayout()
    const all = rows(100)
    layout.view(all, { top: 0, height: 100, atEnd: false }, estimate)
    layout.measured(new Map([[1, 60]]))
    layout.reflow()
    const [first] = layout.view(all, { top: 5000, height: 100, atEnd: false }, estimate)
    expect(first).toMatchObject({ kind: 'gap', height: gapOf(first.kind === 'gap' ? first.end : 0) })
  })
})

describe('indexOfId', () => {
  it.each([
    [[], 5, 0],
    [[2, 4, 6], 1, 0],
    [[2, 4, 6], 4, 1],
    [[2, 4, 6], 5, 2],
    [[2, 4, 6], 7, 3],
  ])('finds %j %i at %i', (ids, id, index) => {
    expect(
      indexOfId(
        ids.map((each) => ({ id: each })),
        id,
      ),
    ).toBe(index)
  })
})

describe('estimatedRowHeight', () => {
  it.each([
    ['one short line', [5], 40, false, line],
    ['an empty text', [0], 40, false, line],
    ['a line that wraps twice', [100], 40, false, 3 * line],
    ['three lines', [1, 2, 3], 40, false, 3 * line],
    ["the errors view's button", [5], 40, true, line + BUTTON_BELOW],
  ])('%s', (_, lengths, columns, withButton, height) => {
    expect(estimatedRowHeight(lengths as number[], columns as number, withButton as boolean)).toBe(height)
  })
})

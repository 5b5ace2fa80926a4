import type { OutputGroup, PlacedEntry } from './grouping'
import { ViewReach } from './viewReach'

/**
 * The output pane's drawing plan: which groups, and which runs of a group's
 * entries, are drawn, and the measured heights that stand in for the rest.
 *
 * Only what lies near the viewport is drawn, so a frame's work is bounded by
 * what is visible, not by what a run printed. Placement stays exact: every
 * group and every run of entries is drawn and measured once before its height
 * stands in for it, and the groups' margins come from those heights.
 *
 * A group's entries are drawn in runs, each a block of its own, that together
 * lay out line for line as the one paragraph the group is. A run is cut where
 * one of its lines starts: the next run begins with the first entry that
 * starts on that line, indented to where that entry stood and pulled up over
 * that line when the line began inside the entry before it. Entries not drawn
 * yet are drawn a few hundred per frame, in order, so a flood never holds a
 * frame; in frames and in runs alike, a long entry counts for as many short
 * ones as take as long to lay out. Past a group's first run they are drawn
 * only as far down as the viewport reaches: a group's place depends only on
 * what stands above it, so the rest of a long group below the viewport is
 * never drawn, and a height estimated from its text stands in for it until
 * the viewport comes near.
 */

/** Where a run starts within the group's lines. */
export interface RunStart {
  /** Text indent of the run's first line, px: the entries before it on that line. */
  indent: number
  /** How far the run is pulled up over the previous run's last line, px. */
  pull: number
}

/** Entries [start, end) of a group, drawn as one block. */
interface Run extends RunStart {
  start: number
  end: number
  /** Measured height in px; null until the run has been drawn as it stands. */
  height: number | null
  /** Where the run after this one starts, once this run has been cut; null while it may grow. */
  next: RunStart | null
}

/** A place where a run may be cut: the first entry that starts on one of its lines. */
export interface LineBreak extends RunStart {
  at: number
}

/**
 * The estimated height in px of a group's entries [start, end), none of them
 * drawn yet: what stands in for them below the viewport.
 */
export type EntriesEstimate<E extends PlacedEntry> = (group: OutputGroup<E>, start: number, end: number) => number

/**
 * What a group reads, everything that decides its height at the pane's width
 * (its entries' kinds and texts); null for a group whose height cannot be told
 * from its text (one with a value opened).
 */
export type GroupText<E extends PlacedEntry> = (group: OutputGroup<E>) => string | null

/** A piece of a drawn group: a run of entries, or the height of the entries [start, end) left out. */
export type GroupPiece =
  | { kind: 'run'; start: number; end: number; cut: boolean; indent: number; pull: number }
  | { kind: 'gap'; key: string; height: number; start: number; end: number }

/** A piece of the pane's body: a drawn group, or the height of the groups [from, to) left out. */
export type BodyPiece<E extends PlacedEntry> =
  | { kind: 'group'; index: number; group: OutputGroup<E>; margin: number; pieces: GroupPiece[] }
  | { kind: 'gap'; key: string; height: number; from: number; to: number }

export interface PaneView<E extends PlacedEntry> {
  pieces: BodyPiece<E>[]
  /** Entries wait to be drawn in a later frame. */
  busy: boolean
  /** What lies around the viewport waits for the next frame: the viewport jumped. */
  aroundLater: boolean
}

/** What the view measured of one drawn group, after the view was updated. */
export interface GroupReading {
  index: number
  height: number
  /** Each run drawn, in order: its entries, its height, and for the last one where its lines break. */
  runs: { start: number; end: number; height: number; breaks: LineBreak[] }[]
}

interface GroupState {
  firstId: number
  runs: Run[]
  /** Height of the group's block when last drawn; null before. */
  height: number | null
  /** Height from before a change of width, until the group is measured again; null when never measured. */
  estimate: number | null
  /**
   * The number of entries the group had when it took the height measured for a
   * group that read the same (in an earlier run); -1 when it took none. While
   * it has that many, it need not be drawn to be placed.
   */
  readAlike: number
  /** What the group read, and at how many entries; null until asked. */
  text: { of: number; text: string | null } | null
}

/**
 * What drawing an entry costs, in units of a short one: one more for every so
 * many characters of its text. A 10,000-character string, the longest shown,
 * takes several milliseconds to lay out, as long as a hundred short lines.
 */
export type EntryWeight<E extends PlacedEntry> = (entry: E) => number
const CHARS_PER_UNIT = 100

/** The weight of an entry that reads as `text`. */
export function textWeight(text: string): number {
  return 1 + Math.floor(text.length / CHARS_PER_UNIT)
}

/**
 * Entries drawn in the first frame after a pause, by weight; adjusted to the
 * time frames take. Few, since what they cost is not known yet: a hundred
 * small objects take a frame's whole time to draw and lay out.
 */
export const FIRST_ALLOWANCE = 40
/** A run takes entries up to about this weight, then is cut at its last line break. */
export const RUN_SIZE = 40
/** How many heights of group texts are kept for the runs to come. */
const KEPT_HEIGHTS = 20000
/** Drawn beyond the viewport above and below, in px, so scrolling meets drawn output. */
export const OVERSCAN = 600
/** At least and at most this weight of entries is drawn in one frame, and always one entry. */
const FEWEST_PER_FRAME = 20
const MOST_PER_FRAME = 300
/** Time of drawing aimed at per frame, ms. */
const FRAME_WORK_MS = 12

const covered = (state: GroupState) => state.runs.at(-1)?.end ?? 0
const noEstimate = () => 0
const short = () => 1

/** The height of the runs drawn so far, as they stack: each run's pull laps over the one before. */
function coveredHeight(state: GroupState): number {
  return state.runs.reduce((sum, run) => sum + (run.height ?? 0) - run.pull, 0)
}

const LINE_START: RunStart = { indent: 0, pull: 0 }

export class PaneLayout<E extends PlacedEntry = PlacedEntry> {
  #weight: EntryWeight<E>
  #states = new Map<string, GroupState>()
  // Measured heights of whole groups by what they read: a group of a new run
  // that reads as one already measured takes its height without being drawn,
  // so a run of a long file draws only what is near the viewport.
  #heightsByText = new Map<string, number>()
  #readsAs: GroupText<E> = () => null
  #perFrame = FIRST_ALLOWANCE
  #allowance = FIRST_ALLOWANCE
  // Weight of the entries drawn since the frame began.
  #drawn = 0
  #reach = new ViewReach()

  /** `weight`: what drawing an entry costs (`EntryWeight`); every entry counts as a short one without it. */
  constructor(weight: EntryWeight<E> = short) {
    this.#weight = weight
  }

  /**
   * The plan for `groups`, with the viewport from `top` to `bottom` in the
   * body's coordinates; `kept` names, by group key, entries whose runs stay
   * drawn wherever they are (a selection's ends). What it draws is committed
   * by `measured`.
   */
  view(
    groups: readonly OutputGroup<E>[],
    lineTop: (line: number) => number,
    top: number,
    bottom: number,
    estimate: EntriesEstimate<E> = noEstimate,
    kept: ReadonlyMap<string, readonly number[]> = new Map(),
    readsAs: GroupText<E> = () => null,
  ): PaneView<E> {
    this.#readsAs = readsAs
    const states = this.#sync(groups)
    const heights = states.map(
      (state, index) => state.height ?? state.estimate ?? estimate(groups[index], 0, groups[index].entries.length),
    )
    const margins = groupMargins(
      heights,
      groups.map((group) => group.line),
      lineTop,
    )
    const { low, high } = this.#reach.part(top, bottom, OVERSCAN, OVERSCAN)
    let allowance = this.#allowance
    let busy = false
    const pieces: BodyPiece<E>[] = []
    let y = 0
    let drawnEnd = 0
    let nextUndrawn = 0
    groups.forEach((group, index) => {
      const state = states[index]
      const before = y
      const groupTop = y + margins[index]
      y = groupTop + heights[index]
      // Every group is drawn once, so that its height is known, unless it reads
      // as a group already measured; after that its entries are drawn only
      // while what is drawn of it ends within the viewport's reach.
      const alike = state.runs.length === 0 && state.readAlike === group.entries.length
      const reached = alike
        ? y >= low && groupTop <= high
        : state.runs.length === 0 || groupTop + coveredHeight(state) <= high
      const waiting = group.entries.length - covered(state)
      const added = reached
        ? this.#fitting(group, covered(state), Math.min(allowance, this.#growthRoom(state, group)))
        : 0
      allowance -= this.#weightOf(group, covered(state), covered(state) + added)
      if (reached && added < waiting) busy = true
      const keep = kept.get(group.key) ?? []
      const near = ((y >= low && groupTop <= high) || keep.length > 0) && state.runs.length > 0
      if (!near && added === 0) return
      if (before > drawnEnd) {
        pieces.push({
          kind: 'gap',
          key: `before ${group.key}`,
          height: before - drawnEnd,
          from: nextUndrawn,
          to: index,
        })
      }
      const tailStart = covered(state) + added
      const tail =
        waiting > added
          ? { start: tailStart, end: group.entries.length, height: estimate(group, tailStart, group.entries.length) }
          : null
      pieces.push({
        kind: 'group',
        index,
        group,
        margin: margins[index],
        pieces: groupPieces(state, { added, groupTop, low, high, tail, keep }),
      })
      drawnEnd = y
      nextUndrawn = index + 1
    })
    if (y > drawnEnd)
      pieces.push({ kind: 'gap', key: 'end', height: y - drawnEnd, from: nextUndrawn, to: groups.length })
    return { pieces, busy, aroundLater: this.#reach.later }
  }

  /**
   * Commits what the view drew and measured. Answers whether anything that
   * decides the plan changed, so that the view is planned again.
   */
  measured(groups: readonly OutputGroup<E>[], readings: readonly GroupReading[]): boolean {
    let changed = false
    for (const reading of readings) {
      const group = groups[reading.index]
      const state = group && this.#states.get(group.key)
      if (!state) continue
      if (state.height !== reading.height) changed = true
      state.height = reading.height
      for (const drawn of reading.runs) changed = this.#commitRun(state, group, drawn) || changed
      // Only a group drawn to its end has a height that nothing estimated.
      const text = covered(state) === group.entries.length ? this.#textOf(state, group) : null
      if (text !== null) this.#keepHeight(text, reading.height)
    }
    return changed
  }

  /** A new frame: entries may be drawn again. */
  nextFrame(): void {
    this.#allowance = this.#perFrame
    this.#drawn = 0
    this.#reach.nextFrame()
  }

  /**
   * Nothing waits to be drawn: what arrives next is drawn in the frame it
   * arrives in, starting again from a few entries, as they may cost more.
   */
  rest(): void {
    this.#perFrame = Math.min(this.#perFrame, FIRST_ALLOWANCE)
    this.nextFrame()
  }

  /**
   * The user scrolled: entries that wait are drawn in the frames the pane asks
   * for, not in the scroll's, which draws only what was drawn before near where
   * it went.
   */
  scrolled(): void {
    this.#allowance = 0
  }

  /** The frame's drawing has taken `workMs` so far: past the time aimed at, the rest waits for the next frame. */
  drawing(workMs: number): void {
    if (workMs >= FRAME_WORK_MS) this.#allowance = 0
  }

  /** The frame's drawing took `workMs`: the next frames draw as many entries as fit in the time aimed at. */
  frameDrawn(workMs: number): void {
    const drawn = this.#drawn
    if (drawn > 0 && workMs > 0) {
      // Changed by at most half at a time, so one quick frame does not make the next a long one.
      const aimed = (drawn / workMs) * FRAME_WORK_MS
      const step = Math.min(this.#perFrame * 1.5, Math.max(this.#perFrame / 2, aimed))
      this.#perFrame = Math.round(Math.min(MOST_PER_FRAME, Math.max(FEWEST_PER_FRAME, step)))
    }
  }

  /** The width or the font changed: every line break may have moved, so everything is measured again. */
  reflow(): void {
    this.#heightsByText.clear()
    for (const state of this.#states.values()) {
      state.estimate = state.height ?? state.estimate
      state.height = null
      state.runs = []
    }
  }

  /** Takes the current groups: keeps what was measured of groups that only grew. */
  #sync(groups: readonly OutputGroup<E>[]): GroupState[] {
    const next = new Map<string, GroupState>()
    const states = groups.map((group) => {
      const known = this.#states.get(group.key)
      const firstId = group.entries[0]?.id ?? -1
      const kept = known && known.firstId === firstId && covered(known) <= group.entries.length
      const state = kept ? known : this.#newState(group, firstId, known?.height ?? known?.estimate ?? null)
      next.set(group.key, state)
      return state
    })
    this.#states = next
    return states
  }

  /** Keeps the height of a text, the texts measured longest ago let go first. */
  #keepHeight(text: string, height: number): void {
    this.#heightsByText.delete(text)
    this.#heightsByText.set(text, height)
    for (const old of this.#heightsByText.keys()) {
      if (this.#heightsByText.size <= KEPT_HEIGHTS) break
      this.#heightsByText.delete(old)
    }
  }

  #newState(group: OutputGroup<E>, firstId: number, estimate: number | null): GroupState {
    const state: GroupState = { firstId, runs: [], height: null, estimate, readAlike: -1, text: null }
    const text = this.#textOf(state, group)
    const height = text === null ? undefined : this.#heightsByText.get(text)
    if (height !== undefined) {
      state.height = height
      state.readAlike = group.entries.length
    }
    return state
  }

  /** What the group reads, asked again only when it has more entries. */
  #textOf(state: GroupState, group: OutputGroup<E>): string | null {
    if (state.text?.of !== group.entries.length) {
      state.text = { of: group.entries.length, text: this.#readsAs(group) }
    }
    return state.text.text
  }

  /** The weight of the group's entries [start, end). */
  #weightOf(group: OutputGroup<E>, start: number, end: number): number {
    let weight = 0
    for (let index = start; index < end; index++) weight += this.#weight(group.entries[index])
    return weight
  }

  /** How many of the group's entries from `start` on fit in `room`: at least one while there is room, however long. */
  #fitting(group: OutputGroup<E>, start: number, room: number): number {
    let count = 0
    for (let used = 0; room > 0 && start + count < group.entries.length; count++) {
      used += this.#weight(group.entries[start + count])
      if (used > room && count > 0) break
    }
    return count
  }

  /**
   * The weight the group may take in one drawing: its open run grows to about
   * a run's size and is then cut, so no drawing lays out a long run again. A
   * run that found no line to be cut at (one long entry) grows on.
   */
  #growthRoom(state: GroupState, group: OutputGroup<E>): number {
    const last = state.runs.at(-1)
    const open = last && last.next === null ? this.#weightOf(group, last.start, last.end) : 0
    return open >= RUN_SIZE ? RUN_SIZE : RUN_SIZE - open
  }

  #commitRun(state: GroupState, group: OutputGroup<E>, drawn: GroupReading['runs'][number]): boolean {
    let run = state.runs.find((known) => known.start === drawn.start)
    if (!run) {
      // Only a run that continues what is covered is new; anything else is a stale reading.
      if (drawn.start !== covered(state)) return false
      run = {
        start: drawn.start,
        end: drawn.start,
        height: null,
        next: null,
        ...(state.runs.at(-1)?.next ?? LINE_START),
      }
      state.runs.push(run)
    }
    const added = drawn.end - run.end
    if (added < 0) return false
    if (added > 0) {
      const weight = this.#weightOf(group, run.end, drawn.end)
      this.#allowance = Math.max(0, this.#allowance - weight)
      this.#drawn += weight
      run.end = drawn.end
    } else if (run.height !== null && run.height !== drawn.height) {
      // A value opened or closed: the runs after this one may lay out
      // differently now, so they are drawn again.
      state.runs.length = state.runs.indexOf(run) + 1
      run.next = null
      run.height = drawn.height
      return true
    }
    const changed = added > 0 || run.height !== drawn.height
    run.height = drawn.height
    if (run.next === null && this.#weightOf(group, run.start, run.end) >= RUN_SIZE) {
      const cut = drawn.breaks.filter((line) => line.at > run.start && line.at < run.end).at(-1)
      if (cut) {
        run.end = cut.at
        run.next = { indent: cut.indent, pull: cut.pull }
        run.height = null
        return true
      }
    }
    return changed
  }
}

/**
 * The runs of a drawn group near the viewport or holding an entry of `keep`,
 * the one that grows, and gaps for the rest; `tail` is the entries not drawn
 * yet, with their estimated height (null when there are none).
 */
function groupPieces(
  state: GroupState,
  {
    added,
    groupTop,
    low,
    high,
    tail,
    keep,
  }: {
    added: number
    groupTop: number
    low: number
    high: number
    tail: { start: number; end: number; height: number } | null
    keep: readonly number[]
  },
): GroupPiece[] {
  const pieces: GroupPiece[] = []
  const last = state.runs.at(-1)
  const grows = added > 0 && last && last.next === null ? last : null
  let drawnEnd = groupTop
  let at = groupTop
  // The first entry that no drawn run or gap stands for yet.
  let next = 0
  const draw = (run: RunStart & { start: number; end: number; cut: boolean }, top: number) => {
    // The gap reaches to where the run's pulled-up first line begins.
    const gap = top + run.pull - drawnEnd
    if (gap > 0) pieces.push({ kind: 'gap', key: `before ${run.start}`, height: gap, start: next, end: run.start })
    pieces.push({ kind: 'run', start: run.start, end: run.end, cut: run.cut, indent: run.indent, pull: run.pull })
    next = run.end
  }
  for (const run of state.runs) {
    const top = at - run.pull
    const height = run.height ?? 0
    const kept = keep.some((at) => at >= run.start && at < run.end)
    if (run === grows || run.height === null || kept || (top + height >= low && top <= high)) {
      draw({ ...run, end: run === grows ? run.end + added : run.end, cut: run.next !== null }, top)
      drawnEnd = top + height
    }
    at = top + height
  }
  if (added > 0 && !grows) {
    const start = covered(state)
    const begin = last?.next ?? LINE_START
    draw({ start, end: start + added, cut: false, ...begin }, at - begin.pull)
    drawnEnd = at
  }
  if (at > drawnEnd) pieces.push({ kind: 'gap', key: 'after', height: at - drawnEnd, start: next, end: covered(state) })
  if (tail !== null) pieces.push({ kind: 'gap', key: 'tail', height: tail.height, start: tail.start, end: tail.end })
  return pieces
}

/**
 * Top margins that put each output group at the top of its code line, or right
 * below the previous group when that one reaches further down. `heights` are the
 * groups' measured heights, `lines` their code lines (null: follows directly).
 * Groups never overlap and keep their order.
 */
export function groupMargins(
  heights: readonly number[],
  lines: readonly (number | null)[],
  lineTop: (line: number) => number,
): number[] {
  let y = 0
  return lines.map((line, index) => {
    const target = line === null ? y : lineTop(line)
    const margin = Math.max(0, target - y)
    y += margin + (heights[index] ?? 0)
    return margin
  })
}

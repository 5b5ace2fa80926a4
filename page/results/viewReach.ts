/**
 * How far around a scrolled view its rows are drawn: some way above and below
 * the viewport, so that scrolling meets drawn rows, but nothing more right
 * after a jump past everything drawn (a quick drag of the scroll bar), which
 * then costs a frame only what it shows; what lies around it is drawn once the
 * jumps stop.
 */
export class ViewReach {
  #drawn: { low: number; high: number } | null = null
  #jumped: 'now' | 'before' | null = null

  /**
   * The part to draw for the viewport [top, bottom]: `above` and `below` more,
   * or just the viewport after a jump. `follows`: the view keeps to the end of
   * rows that grow, which moves it as far as they grew without a jump.
   */
  part(top: number, bottom: number, above: number, below: number, follows = false): { low: number; high: number } {
    const drawn = this.#drawn
    if (!follows && drawn !== null && (bottom < drawn.low || top > drawn.high)) this.#jumped = 'now'
    this.#drawn = this.#jumped ? { low: top, high: bottom } : { low: top - above, high: bottom + below }
    return this.#drawn
  }

  /** What lies around the viewport waits for a later frame. */
  get later(): boolean {
    return this.#jumped !== null
  }

  /**
   * A new frame. A frame asked for before a jump may come in the jump's own
   * frame: only the frame after it draws around the viewport again.
   */
  nextFrame(): void {
    this.#jumped = this.#jumped === 'now' ? 'before' : null
  }
}

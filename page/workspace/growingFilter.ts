/**
 * The items of a list that pass a test, for a list that mostly grows at its
 * end: a flood appends thousands of entries a frame to a list of thousands,
 * and only the appended ones are tested again. The answer keeps its identity
 * while no new item passes, so what reads it is not updated for nothing.
 */
export class GrowingFilter<T> {
  #source: readonly T[] = []
  #basis: unknown = undefined
  #kept: readonly T[] = []

  /**
   * The items of `source` that pass `keep`. `basis` stands for what the test
   * depends on: while it is the same and `source` only grew since the last
   * call, the items tested then are not tested again.
   */
  of(source: readonly T[], basis: unknown, keep: (item: T) => boolean): readonly T[] {
    const known = this.#source
    const grown =
      Object.is(basis, this.#basis) &&
      source.length >= known.length &&
      (known.length === 0 || (source[0] === known[0] && source[known.length - 1] === known[known.length - 1]))
    const added = (grown ? source.slice(known.length) : source).filter(keep)
    if (!grown) this.#kept = added
    else if (added.length > 0) this.#kept = this.#kept.concat(added)
    this.#source = source
    this.#basis = basis
    return this.#kept
  }
}

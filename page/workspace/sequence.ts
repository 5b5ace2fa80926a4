/** A page-wide counter: every use first adds 1 and then takes the value. */
export class Sequence {
  #value: number

  constructor(start: number) {
    this.#value = start
  }

  next(): number {
    return ++this.#value
  }

  /** The value last taken (the start value before the first use). */
  get current(): number {
    return this.#value
  }
}

/** Ids of output entries, expansion references and the console's clear mark. */
export const entrySeq = new Sequence(0)

/** Run ids: unique within a page load, each page load starting from its own clock reading. */
export const runSeq = new Sequence(Date.now())

import type { Counter } from './model'

/** A page-wide counter: every use first adds 1 and then takes the value. */
export class Sequence implements Counter {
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

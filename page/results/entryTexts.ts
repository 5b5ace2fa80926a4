import { withoutErrorName } from './errorName'
import { lineLengths } from './textHeight'
import { normaliseValue } from '../workspace/normalise'
import { fitValue, isConsoleKind, plainValueText, type OutputEntry } from '../workspace/values'

/** How an entry reads on one line, with the length of each of its lines. */
export interface ShownText {
  text: string
  lengths: number[]
}

/**
 * The texts that entries not drawn stand for: their estimated heights and
 * what a copy fills in for them. Kept per entry, since a flood asks for
 * thousands of them again and again, until the column budget changes.
 */
export class EntryTexts {
  #displayText: (entry: OutputEntry) => string | undefined
  #cutErrorName: boolean
  #columns = -1
  #known = new WeakMap<OutputEntry, ShownText>()

  /**
   * `displayText`: the entry's own text, translated (`entryText`);
   * `cutErrorName`: an error's text without its leading name, as the output pane shows it.
   */
  constructor(displayText: (entry: OutputEntry) => string | undefined, { cutErrorName }: { cutErrorName: boolean }) {
    this.#displayText = displayText
    this.#cutErrorName = cutErrorName
  }

  /** The entry's text, its values fitted to `columns`. */
  get(entry: OutputEntry, columns: number): ShownText {
    if (columns !== this.#columns) {
      this.#columns = columns
      this.#known = new WeakMap()
    }
    let known = this.#known.get(entry)
    if (known === undefined) {
      const text = this.#textOf(entry, columns)
      known = { text, lengths: lineLengths(text) }
      this.#known.set(entry, known)
    }
    return known
  }

  #textOf(entry: OutputEntry, columns: number): string {
    const text = this.#displayText(entry)
    if (text !== undefined) return this.#cutErrorName && entry.kind === 'error' ? withoutErrorName(text) : text
    const raw = isConsoleKind(entry.kind)
    const values = entry.values ?? []
    // Most of a flood: one string printed bare, which reads as it is.
    const only = values.length === 1 ? (values[0] as { t?: unknown; v?: unknown } | null) : null
    if (raw && only?.t === 'string' && typeof only.v === 'string') return only.v
    return values.map((value) => plainValueText(fitValue(normaliseValue(value), columns), raw)).join(' ')
  }
}

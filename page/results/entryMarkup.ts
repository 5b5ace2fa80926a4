import { drawnAlone } from './drawnAlone'
import { escaped, leafMarkup } from './inlineMarkup'
import { normaliseValue } from '../workspace/normalise'
import { isConsoleKind, type OutputEntry } from '../workspace/values'

/**
 * An output entry shown as its text or as its values drawn alone, as the output
 * pane draws an entry without a label, in one piece of markup: null for one with
 * a button to install a package, or a value that opens into a tree. `text`: the
 * entry's own text, translated; `columns`: the column budget of its values.
 */
export function entryMarkup(entry: OutputEntry, text: string | undefined, columns: number): string | null {
  let content = ''
  if (text !== undefined) {
    if (entry.missing) return null
    content = escaped(text)
  } else {
    const raw = isConsoleKind(entry.kind)
    const parts: string[] = []
    for (const value of entry.values ?? []) {
      const alone = drawnAlone(normaliseValue(value), raw, columns)
      if (alone === null) return null
      parts.push(leafMarkup(alone, raw))
    }
    content = parts.join(' ')
  }
  return `<span class="entry k-${escaped(entry.kind ?? '')}" data-testid="output-entry">${content}</span>`
}

/**
 * `entryMarkup` kept per entry until the column budget or the interface language
 * changes: the output pane plans its drawn runs again several times a frame.
 */
export class EntryMarkups {
  #known = new WeakMap<OutputEntry, string | null>()
  #drawnFor = ''

  /** The entry's markup at `columns` in `language`; `text` gives the entry's own text, translated. */
  get(
    entry: OutputEntry,
    text: (entry: OutputEntry) => string | undefined,
    columns: number,
    language: string,
  ): string | null {
    const drawnFor = `${columns} ${language}`
    if (drawnFor !== this.#drawnFor) {
      this.#drawnFor = drawnFor
      this.#known = new WeakMap()
    }
    let markup = this.#known.get(entry)
    if (markup === undefined) {
      markup = entryMarkup(entry, text(entry), columns)
      this.#known.set(entry, markup)
    }
    return markup
  }
}

/**
 * How many lines the entries' texts take as one paragraph, each after the
 * one before and a space, in a block `columns` characters of the code font
 * wide that keeps line breaks and wraps long lines. An estimate: it counts
 * every character as one column and breaks lines at the column, not at the
 * last space.
 */
export function wrappedLines(texts: readonly string[], columns: number): number {
  return wrappedLinesOf(texts.length, (index) => lineLengths(texts[index]), columns)
}

/** The length of each of a text's lines, the form in which `wrappedLinesOf` takes a text. */
export function lineLengths(text: string): number[] {
  const lengths: number[] = []
  let start = 0
  for (let end = text.indexOf('\n'); end >= 0; end = text.indexOf('\n', start)) {
    lengths.push(end - start)
    start = end + 1
  }
  lengths.push(text.length - start)
  return lengths
}

/**
 * `wrappedLines` for `count` texts given by their line lengths: the output
 * pane counts thousands of texts often, so it keeps their lengths rather than
 * splitting the texts again every time.
 */
export function wrappedLinesOf(count: number, linesOf: (index: number) => readonly number[], columns: number): number {
  const paragraph = new Paragraph(columns)
  for (let index = 0; index < count; index++) paragraph.add(linesOf(index))
  return paragraph.lines
}

/** The lines of one paragraph as `wrappedLinesOf` counts them, taken text by text. */
export class Paragraph {
  readonly columns: number
  #width: number
  #lines = 1
  #column = 0
  #texts = 0

  constructor(columns: number) {
    this.columns = columns
    this.#width = Math.max(1, Math.floor(columns))
  }

  /** The lines of the texts taken so far. */
  get lines(): number {
    return this.#lines
  }

  /** How many texts have been taken. */
  get texts(): number {
    return this.#texts
  }

  /** Takes the next text, by its line lengths, after a space. */
  add(lengths: readonly number[]): void {
    if (this.#texts > 0) this.#column += 1
    this.#texts += 1
    for (let at = 0; at < lengths.length; at++) {
      if (at > 0) {
        this.#lines += 1
        this.#column = 0
      }
      this.#column += lengths[at]
      if (this.#column > this.#width) {
        // Each full width past the first line starts one more line.
        const wraps = Math.ceil(this.#column / this.#width) - 1
        this.#lines += wraps
        this.#column -= wraps * this.#width
      }
    }
  }
}

/**
 * Lines of paragraphs that grow at their end, as the output of a flood does:
 * each is counted on from where its last count stopped, not from its start.
 * How many texts are counted can be held to an allowance: the lines of texts
 * beyond it are estimated from those counted, until a later allowance counts them.
 */
export class GrowingParagraphs<T> {
  #known = new Map<string, { start: number; first: T; paragraph: Paragraph }>()
  #allowance = Infinity
  // Keys of paragraphs answered with texts left to count since the last allowance.
  #behind = new Set<string>()

  /** At most `count` more texts are counted, over all paragraphs, until the next allowance. */
  allow(count: number): void {
    this.#allowance = count
    this.#behind.clear()
  }

  /** Whether a paragraph asked for since the last allowance has texts left to count. */
  get behind(): boolean {
    return this.#behind.size > 0
  }

  /**
   * The lines of `texts` [start, end) as one paragraph at `columns`, known by
   * `key`; `lengthsOf` gives a text's line lengths. Past the allowance, an estimate.
   */
  lines(
    key: string,
    texts: readonly T[],
    start: number,
    end: number,
    columns: number,
    lengthsOf: (text: T) => readonly number[],
  ): number {
    let known = this.#known.get(key)
    const first = texts[start]
    if (
      !known ||
      known.start !== start ||
      known.first !== first ||
      known.paragraph.columns !== columns ||
      known.paragraph.texts > end - start
    ) {
      known = { start, first, paragraph: new Paragraph(columns) }
      this.#known.set(key, known)
    }
    const { paragraph } = known
    const from = start + paragraph.texts
    const stop = Math.min(end, from + this.#allowance)
    for (let index = from; index < stop; index++) paragraph.add(lengthsOf(texts[index]))
    this.#allowance -= stop - from
    const left = end - stop
    if (left === 0) {
      this.#behind.delete(key)
      return paragraph.lines
    }
    this.#behind.add(key)
    // Texts not counted yet are taken to wrap as those counted did, a line each when none was.
    if (paragraph.texts === 0) return left
    return paragraph.lines + Math.ceil((left * paragraph.lines) / paragraph.texts)
  }

  /** Lets go of every paragraph but those of `keys`. */
  keepOnly(keys: ReadonlySet<string>): void {
    for (const key of this.#known.keys()) if (!keys.has(key)) this.#known.delete(key)
  }

  get size(): number {
    return this.#known.size
  }
}

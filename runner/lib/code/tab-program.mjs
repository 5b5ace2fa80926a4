// A tab's program between its runs: what reuse keeps of the last one, and the
// code made ahead of the next run while the tab's edits pause. The page asks
// for that before its automatic run, which waits for the edits to settle; the
// run that follows then finds its code compiled and instrumented, and a long
// TypeScript file costs nothing between the key press and the result for
// its compiling.
import { createProgramReuse, prepareCode } from './reuse.mjs'

/** The options as the key of what they make of a source. */
const keyOf = (opts) => JSON.stringify(opts)

/**
 * Answers `{ prepareAhead(source, opts), codeFor(source, opts) }`. `codeFor`
 * answers what `prepare(source, opts, reuse)` answers, `{ code }` or
 * `{ error }`: as `prepareAhead` made it for the same source and options,
 * once, else made now.
 * @param {typeof prepareCode} [prepare]
 */
export function createTabProgram(prepare = prepareCode) {
  const reuse = createProgramReuse()
  /** @type {{ source: string, key: string, result: ReturnType<typeof prepareCode> } | null} */
  let ahead = null

  return {
    prepareAhead(source, opts) {
      ahead = null
      ahead = { source, key: keyOf(opts), result: prepare(source, opts, reuse) }
    },
    codeFor(source, opts) {
      const made = ahead
      ahead = null
      if (made !== null && made.source === source && made.key === keyOf(opts)) return made.result
      return prepare(source, opts, reuse)
    },
  }
}

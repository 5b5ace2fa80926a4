// One parse of a run's JavaScript, shared by the compile step (which answers
// whether the code needs transforming at all) and the instrumenting. The
// parser keeps no list of names per scope, so its time grows linearly with
// the code.
import { parseModule, parseScript } from 'meriyah'

// The code runs as the body of an async function (see the run process), so a
// body that is not a module is parsed as exactly that, in sloppy mode.
const BODY_START = '(async function () {'
const BODY_END = '\n})'
// Offsets only: a `range` array on every node would cost a fifth of the parse.
const RANGES = { start: true, end: true }

/**
 * @typedef {'module' | 'body'} Goal
 * @typedef {{
 *   program: any,
 *   text: string,
 *   goal: Goal,
 *   codeStart: number,
 *   unwrap: (edited: string) => string,
 *   comments: { type: string, value: string, start: number }[],
 * }} ParsedCode
 */

/**
 * Parses the code as a module, else as the body of a sloppy-mode async
 * function (`with`, legacy octals, a top-level `return`); only as `goal`
 * when given. Answers `{ program, text, goal, codeStart, unwrap, comments }`:
 * node offsets are offsets in `text`, where the code starts at `codeStart`,
 * `unwrap` takes the code back out of `text` once it has been edited, and
 * `comments` lists the comments with their offsets. Throws when the code
 * does not parse.
 * @param {string} source
 * @param {Goal} [goal]
 * @returns {ParsedCode}
 */
export function parseCode(source, goal) {
  // A leading "#!" line is a comment to the run-time too; the swap keeps
  // offsets, and is undone in the result.
  const hashBang = source.startsWith('#!')
  const code = hashBang ? `//${source.slice(2)}` : source
  const restore = (edited) => (hashBang ? `#!${edited.slice(2)}` : edited)
  if (goal !== 'body') {
    try {
      const comments = []
      const program = parseModule(code, { ranges: RANGES, onComment: comments })
      return { program, text: code, goal: 'module', codeStart: 0, unwrap: restore, comments }
    } catch (error) {
      if (goal === 'module') throw error
    }
  }
  const comments = []
  const text = BODY_START + code + BODY_END
  const [wrapper] = parseScript(text, { ranges: RANGES, onComment: comments, webcompat: true }).body
  const fn = /** @type {import('meriyah').ESTree.FunctionExpression} */ (
    /** @type {import('meriyah').ESTree.ExpressionStatement} */ (wrapper).expression
  )
  const program = {
    type: /** @type {const} */ ('Program'),
    body: fn.body.body,
    start: BODY_START.length,
    end: BODY_START.length + code.length,
  }
  return {
    program,
    text,
    goal: 'body',
    codeStart: BODY_START.length,
    unwrap: (edited) => restore(edited.slice(BODY_START.length, edited.length - BODY_END.length)),
    comments,
  }
}

/** The index of the first number of an ascending list that is at least `value`, or the list's length. */
export function firstAtLeast(sorted, value) {
  let low = 0
  let high = sorted.length
  while (low < high) {
    const middle = (low + high) >> 1
    if (sorted[middle] < value) low = middle + 1
    else high = middle
  }
  return low
}

/** Answers `line(offset)`: the 1-based line of a UTF-16 offset, by a binary search of the line starts. */
export function lineIndex(source) {
  const starts = [0]
  for (let at = source.indexOf('\n'); at !== -1; at = source.indexOf('\n', at + 1)) starts.push(at + 1)
  // The line is the count of line starts at or before the offset.
  return (offset) => firstAtLeast(starts, offset + 1)
}

// Keys of a node that hold no child: its type and where it lies.
const NOT_CHILDREN = new Set(['type', 'start', 'end'])

/** Calls `visit(child)` for each child node of `node`, in source order. */
export function eachChild(node, visit) {
  // Object.keys rather than for-in: on parser nodes of many shapes it is about
  // ten times quicker, which is most of a walk's time.
  const keys = Object.keys(node)
  for (let i = 0; i < keys.length; i++) {
    const key = keys[i]
    if (NOT_CHILDREN.has(key)) continue
    const value = node[key]
    if (value === null || typeof value !== 'object') continue
    if (Array.isArray(value)) {
      for (const item of value) if (item && typeof item.type === 'string') visit(item)
    } else if (typeof value.type === 'string') {
      visit(value)
    }
  }
}

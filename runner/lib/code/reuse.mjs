// A tab's last program, kept statement by statement with what instrumenting
// made of each, so that the tab's next run after an edit parses and
// instruments only the top-level statements around the edit: a long
// program's run then costs what changed, not its length. It serves plain
// JavaScript, which it reads as the compile step would, and the JavaScript
// that the compile step makes of TypeScript and JSX.
//
// Why the result is what the whole way gives: a statement parses from the
// start of a statement by its own text and the one token after it. A kept
// statement before the edit ends on an earlier line than the edit, with a
// whole unchanged statement between, so the token after it and the comments
// on its last line are what they were (a magic comment marks every statement
// that ends on its line). The part parsed again runs past a whole statement
// after the edit and to the end of that statement's line, and counts only
// when it ends with exactly that old statement: from there on the text is
// what it was, and parses as it did. What reaches across statements takes
// the whole way: module declarations, a directive prologue in a sloppy body,
// comments that only a body has where the program may become a module.
import { parseCode } from './parse.mjs'
import { MODULE_DECLARATIONS } from './module-syntax.mjs'
import { TYPE_ARGUMENT_SIGNS, compile, mayHoldTypeArguments, transformsOf, typeArgumentSigns } from './compile.mjs'
import { assemble, instrument, instrumentStatements } from './instrument.mjs'

/** @typedef {import('./instrument.mjs').InstrumentedStatement & { signs: number }} KeptStatement */

// Comparing slices is much quicker than comparing characters one by one.
const CHUNK = 1024

/** The options that make the code what it is; a change of any means starting over. */
function keyOf(options) {
  const { expressionResults, magicComments, loopProtection, typescript, jsx } = options
  return JSON.stringify([expressionResults, magicComments, loopProtection, typescript, jsx])
}

function commonPrefix(a, b) {
  const most = Math.min(a.length, b.length)
  let length = 0
  while (length + CHUNK <= most && a.slice(length, length + CHUNK) === b.slice(length, length + CHUNK)) length += CHUNK
  while (length < most && a.charCodeAt(length) === b.charCodeAt(length)) length++
  return length
}

function commonSuffix(a, b, most) {
  const same = (length) =>
    a.slice(a.length - length - CHUNK, a.length - length) === b.slice(b.length - length - CHUNK, b.length - length)
  let length = 0
  while (length + CHUNK <= most && same(length)) length += CHUNK
  while (length < most && a.charCodeAt(a.length - 1 - length) === b.charCodeAt(b.length - 1 - length)) length++
  return length
}

function lineBreaks(text, from = 0, to = text.length) {
  let count = 0
  for (let at = text.indexOf('\n', from); at !== -1 && at < to; at = text.indexOf('\n', at + 1)) count++
  return count
}

/** The index of the first item that passes `test`, which every item after it passes too. */
function firstPassing(list, test) {
  let low = 0
  let high = list.length
  while (low < high) {
    const middle = (low + high) >> 1
    if (test(list[middle])) high = middle
    else low = middle + 1
  }
  return low
}

/** Whether a program's statements may be parsed apart from one another. */
function separable(parsed) {
  const { body } = parsed.program
  if (body.some((node) => MODULE_DECLARATIONS.has(node.type))) return false
  // A directive prologue makes all of a body strict; a module is strict anyway.
  return parsed.goal === 'module' || body[0]?.directive === undefined
}

/**
 * The instrumented statements of a parse, at offsets of the code from
 * `from`, with the signs of calls with type arguments where plain
 * JavaScript must be told from TypeScript.
 * @returns {KeptStatement[]}
 */
function keptStatements(instrumented, parsed, from, withSigns) {
  const { body } = parsed.program
  const walk = withSigns && mayHoldTypeArguments(parsed.text)
  return instrumented.statements.map((statement, index) => ({
    ...statement,
    start: statement.start - parsed.codeStart + from,
    end: statement.end - parsed.codeStart + from,
    signs: walk ? typeArgumentSigns(body[index], parsed.text) : 0,
  }))
}

/**
 * Answers `{ reuse(code, options, plain), keep(code, options, plain,
 * instrumented), forget() }`. `reuse` answers the instrumented `code` made
 * from the kept program, or null where it must take the whole way; `plain`
 * says that `code` is the source itself, not yet known to be plain
 * JavaScript, which is then told as the compile step tells it. `keep` keeps
 * a program that took the whole way, with what `instrument()` answered.
 */
export function createProgramReuse() {
  /** @type {{ code: string, key: string, plain: boolean, goal: import('./parse.mjs').Goal, statements: KeptStatement[] } | null} */
  let kept = null

  function reuse(code, options, plain) {
    if (!kept || kept.key !== keyOf(options) || (plain && !kept.plain)) return null
    if (code.startsWith('#!')) return null
    // Comments in a body, not in a module, which the edited program may be.
    if (kept.goal === 'body' && (code.includes('<!--') || code.includes('-->'))) return null
    const old = kept.code
    const { statements } = kept
    if (code === old) return assemble(code, statements)

    const prefix = commonPrefix(old, code)
    const suffix = commonSuffix(old, code, Math.min(old.length, code.length) - prefix)
    const editLine = code.lastIndexOf('\n', prefix - 1) + 1
    // The last statement that ends by the edit, and the first that starts after it.
    let first = Math.max(firstPassing(statements, (statement) => statement.end > prefix) - 1, 0)
    while (first > 0 && statements[first - 1].end >= editLine) first--
    const afterEdit = firstPassing(statements, (statement) => statement.start >= old.length - suffix)
    let last = Math.min(afterEdit + 1, statements.length)
    while (last < statements.length && !old.slice(statements[last - 1].end, statements[last].start).includes('\n')) {
      last++
    }

    const from = first === 0 ? 0 : statements[first - 1].end
    const oldTo = last < statements.length ? statements[last].start : old.length
    const shift = code.length - old.length
    const to = oldTo + shift
    let parsed
    try {
      parsed = parseCode(code.slice(from, to), kept.goal)
    } catch {
      return null
    }
    const { body } = parsed.program
    // A string that leads the part would count as a directive: it is one
    // only at the program's start, and there it may change all the rest.
    if (body.some((node) => MODULE_DECLARATIONS.has(node.type)) || body[0]?.directive !== undefined) return null
    if (last < statements.length) {
      const end = body.at(-1)
      const same = statements[last - 1]
      const at = (offset) => offset - parsed.codeStart + from
      if (!end || at(end.start) !== same.start + shift || at(end.end) !== same.end + shift) return null
    }

    const withSigns = plain && transformsOf(options).length > 0
    const lineShift = lineBreaks(code, from, to) - lineBreaks(old, from, oldTo)
    const instrumented = instrumentStatements(parsed, options, lineBreaks(code, 0, from) + 1)
    const region = keptStatements(instrumented, parsed, from, withSigns)
    if (withSigns) {
      let signs = 0
      for (let i = 0; i < first; i++) signs |= statements[i].signs
      for (let i = last; i < statements.length; i++) signs |= statements[i].signs
      for (const statement of region) signs |= statement.signs
      // Reads as TypeScript: the compile step transforms it.
      if (signs === TYPE_ARGUMENT_SIGNS) return null
    }
    for (let i = last; i < statements.length; i++) {
      statements[i].start += shift
      statements[i].end += shift
      statements[i].lineShift += lineShift
    }
    const next = statements.slice(0, first).concat(region, statements.slice(last))
    kept = { ...kept, code, plain: kept.plain && plain, statements: next }
    return assemble(code, next)
  }

  return {
    reuse,
    /**
     * @param {string} code
     * @param {Parameters<typeof keyOf>[0]} options
     * @param {boolean} plain
     * @param {{ parsed: import('./parse.mjs').ParsedCode, statements: import('./instrument.mjs').InstrumentedStatement[] }} instrumented
     */
    keep(code, options, plain, instrumented) {
      const { parsed } = instrumented
      kept =
        code.startsWith('#!') || !separable(parsed)
          ? null
          : {
              code,
              key: keyOf(options),
              plain,
              goal: parsed.goal,
              statements: keptStatements(instrumented, parsed, 0, plain && transformsOf(options).length > 0),
            }
    },
    forget() {
      kept = null
    },
  }
}

/**
 * A run's code compiled and instrumented, as much of it as `reuse` has not
 * kept from the tab's last run; what can be is kept for the next. Answers
 * `{ code }`, or `{ error }` (an entry's fields) for code that cannot run.
 * @param {string} source
 * @param {ReturnType<typeof import('../runs/options.mjs').runOptions>} opts
 * @param {ReturnType<typeof createProgramReuse>} reuse
 * @returns {{ code?: string, error?: { line: number | null, text: string } }}
 */
export function prepareCode(source, opts, reuse) {
  const reused = reuse.reuse(source, opts, true)
  if (reused !== null) return { code: reused }
  const compiled = compile(source, opts)
  if (compiled.error) return { error: compiled.error }
  const plain = compiled.parsed !== undefined || transformsOf(opts).length === 0
  if (!plain) {
    const fromCompiled = reuse.reuse(compiled.code, opts, false)
    if (fromCompiled !== null) return { code: fromCompiled }
  }
  const result = instrument(compiled.code, opts, compiled.parsed)
  if (result.parsed) reuse.keep(compiled.code, opts, plain, result)
  else reuse.forget()
  return { code: result.code }
}

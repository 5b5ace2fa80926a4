// The shape of the session record as the page writes it. The page drops what
// does not fit when it loads a session and then saves what it kept, so a
// session that does not fit would lose its rest at the next save: the
// engine keeps a copy of such a file first.
import { isRecord } from './params.mjs'

const isText = (value) => typeof value === 'string'
const textOrNull = (value) => value === null || isText(value)
const numberOrNull = (value) => value === null || typeof value === 'number'

const TAB = {
  id: isText,
  code: isText,
  name: isText,
  filePath: textOrNull,
  dirty: (value) => typeof value === 'boolean',
  mtime: numberOrNull,
  cwd: textOrNull,
  runtime: (value) => value === 'node' || value === 'browser',
  editorView: isRecord,
}
const ENV_VAR = { key: isText, value: isText }
const SNIPPET = { id: isText, name: isText, description: isText, code: isText }

const listOf = (fields) => (value, problem) => {
  if (!Array.isArray(value)) return problem('is not a list')
  value.forEach((row, i) => recordProblems(row, fields, (text) => problem(`row ${i + 1} ${text}`)))
}

const SESSION = {
  version: (value) => typeof value === 'number',
  settings: isRecord,
  env: listOf(ENV_VAR),
  snippets: listOf(SNIPPET),
  active: isText,
  tabs: listOf(TAB),
  closed: listOf(TAB),
  seen: isText,
}

/** Calls `problem(text)` for each field of `record` that `fields` does not take; absent fields are fine. */
function recordProblems(record, fields, problem) {
  if (!isRecord(record)) return problem('is not a record')
  for (const [name, value] of Object.entries(record)) {
    if (!Object.hasOwn(fields, name)) {
      problem(`has the unknown field "${name}"`)
      continue
    }
    const check = fields[name]
    // A check of a list reports its own problems; a plain one answers true or false.
    const fits = check(value, (text) => problem(`field "${name}" ${text}`))
    if (fits === false) problem(`field "${name}" has the wrong type`)
  }
}

/** What in a stored session the page could not take whole: texts for the log, empty when it fits. */
export function sessionProblems(state) {
  const problems = []
  recordProblems(state, SESSION, (text) => problems.push(text))
  return problems
}

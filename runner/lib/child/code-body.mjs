// The user's code becomes the body of an async function of its run-time and
// module scope. The function's own closing tokens follow the code, so where
// the code closes a brace it never opened, or ends inside something
// unfinished, V8 finds the fault in those tokens: past the code's last line,
// or at a later token of the code. The code's syntax errors are reported
// where V8 finds them in the code alone.
import { Script, compileFunction } from 'node:vm'
import { RUNTIME } from '../code/runtime-name.mjs'
import { errorLine } from './frames.mjs'

const PARAMETERS = [RUNTIME, 'require', 'module', 'exports', '__filename', '__dirname']
// The header shares the first line with the code, so lines stay the same.
const HEADER = `(async function (${PARAMETERS.join(', ')}) {`
const TRAILER = '\n})'
// What V8 says where a lone function body stops being one.
const BODY_ENDS = new Set(["Unexpected token '}'", 'Unexpected end of input'])

/** The code as a function; throws its syntax errors. */
export function compileBody(code, userFile) {
  // A leading "#!" line, valid only at the start of a file, becomes a comment.
  const body = code.replace(/^#!/, '//')
  try {
    return new Script(HEADER + body + TRAILER, { filename: userFile }).runInThisContext()
  } catch (error) {
    throw error instanceof SyntaxError ? syntaxErrorOfBody(error, body, userFile) : error
  }
}

function thrownBy(compile) {
  try {
    compile()
    return null
  } catch (error) {
    return error
  }
}

/**
 * The code's own syntax error, given the one V8 found in the function.
 * V8 parses a body alone, up to the end of the code, only as a plain
 * function's, where `await` is a name: its error counts where it says that
 * the body stops there, no later than the function's error. Else an error
 * past the code's last line means that the code ended early, and V8 says
 * where once the function's closing tokens are left out.
 */
function syntaxErrorOfBody(error, body, userFile) {
  const line = errorLine(error, userFile) ?? 0
  const lone = thrownBy(() => compileFunction(body, PARAMETERS, { filename: userFile }))
  if (lone instanceof SyntaxError && BODY_ENDS.has(lone.message) && (errorLine(lone, userFile) ?? Infinity) <= line) {
    return lone
  }
  const lastLine = body.split('\n').length
  if (line <= lastLine) return error
  const unfinished = thrownBy(() => new Script(HEADER + body, { filename: userFile }))
  return unfinished instanceof SyntaxError ? unfinished : error
}

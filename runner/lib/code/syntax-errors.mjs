// The transformer's syntax errors say only "Unexpected token"; Node names the
// token, and so do these texts, in the words V8 uses.

const KEYWORDS = new Set(
  (
    'break case catch class const continue debugger default delete do else export extends false finally for ' +
    'function if import in instanceof new null return super switch this throw true try typeof var void while with'
  ).split(' '),
)
// Longest first, so that the whole punctuator is named.
const PUNCTUATORS = (
  '>>>= ... === !== **= <<= >>= >>> &&= ||= ??= => == != <= >= && || ?? ?. ++ -- += -= *= /= %= &= ' +
  '|= ^= << >> ** { } ( ) [ ] ; , < > + - * / % & | ^ ! ~ ? : = . @ #'
).split(' ')
const IDENTIFIER = /^[\p{ID_Start}$_][\p{ID_Continue}$\u200c\u200d]*/u

/** V8's text for the token that starts at `offset` where none may stand. */
function unexpected(source, offset) {
  const rest = source.slice(offset)
  if (rest.trim() === '') return 'Unexpected end of input'
  const word = IDENTIFIER.exec(rest)?.[0]
  if (word) return KEYWORDS.has(word) ? `Unexpected token '${word}'` : `Unexpected identifier '${word}'`
  if (/^\.?\d/.test(rest)) return 'Unexpected number'
  if (rest[0] === '"' || rest[0] === "'") return 'Unexpected string'
  if (rest[0] === '`') return 'Unexpected template string'
  const punctuator = PUNCTUATORS.find((text) => rest.startsWith(text))
  return punctuator ? `Unexpected token '${punctuator}'` : 'Invalid or unexpected token'
}

/** The text of the transformer's syntax error, the place it names left out. */
export function syntaxErrorText(source, error) {
  const text = String(error?.message).replace(/ \(\d+:\d+\)$/, '')
  return text.startsWith('Unexpected token') && Number.isInteger(error?.pos) ? unexpected(source, error.pos) : text
}

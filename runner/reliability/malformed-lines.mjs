// Lines of the kinds a broken or hostile page could send the engine, each
// with the answers it must get: `rpc:<ref>` for a request or a line with an
// unknown operation, `expanded:<ref>` for an expansion, `done:<tab>:<runId>`
// for a run; none for a line that names nothing the engine can answer.
import { isRecord } from '../lib/params.mjs'

const DEEP = '['.repeat(5000) + ']'.repeat(5000)

/** Builds `count` lines from `random()`, a source of numbers in [0, 1). */
export function malformedLines(random, count) {
  const pick = (list) => list[Math.floor(random() * list.length)]
  const lines = []
  for (let i = 0; i < count; i++) {
    const ref = `m${i}`
    // Values that stand where something else belongs.
    const odd = pick([
      '42',
      '"text"',
      'null',
      'true',
      '[1,2]',
      '{"a":{"b":1}}',
      DEEP,
      `"${'z'.repeat(1e5)}"`,
      '"\\u0000\\ud800"',
      '-0',
      '1e400',
    ])
    const kinds = [
      () => ({
        line: pick([
          '{',
          '{"op":"rpc","ref":"x"',
          'not json',
          '\u00ff\u00fe',
          '[[[',
          '"',
          `{"op":"rpc","ref":${DEEP.slice(0, 7000)}`,
        ]),
      }),
      () => ({ line: odd }),
      () => ({ line: `{"op":"rpc","ref":"${ref}","method":${odd},"params":{}}`, answers: [`rpc:${ref}`] }),
      () => ({ line: `{"op":"rpc","ref":"${ref}","method":"readLog","params":${odd}}`, answers: [`rpc:${ref}`] }),
      () => ({
        line: `{"op":"rpc","ref":"${ref}","method":"${pick(['report', 'saveState', 'readFile', 'directory', '__proto__', 'constructor', 'writeFile'])}","params":{"text":${odd},"state":${odd},"path":${odd}}}`,
        answers: [`rpc:${ref}`],
      }),
      () => ({ line: `{"op":"rpc","ref":${odd},"method":"readLog"}`, answers: refAnswer(odd) }),
      () => ({ line: `{"op":${odd},"ref":"${ref}"}`, answers: [`rpc:${ref}`] }),
      () => ({
        line: `{"op":"${pick(['nope', 'RPC', 'toString', '__proto__'])}","ref":"${ref}"}`,
        answers: [`rpc:${ref}`],
      }),
      () => ({ line: `{"op":"nope","ref":${odd}}`, answers: refAnswer(odd) }),
      () => {
        // Runs that end without a process of their own: code that does not
        // compile, or a runtime the engine does not have.
        const [runtime, code] = pick([
          ['"node"', '"let = ;"'],
          ['"node"', '"const a: = 1"'],
          [odd, '"1"'],
          ['"nowhere"', odd],
        ])
        const tab = `t${i}`
        return {
          line: `{"op":"run","tab":"${tab}","runId":${i},"code":${code},"opts":${odd},"runtime":${runtime},"env":${odd}}`,
          answers: [`done:${tab}:${i}`],
        }
      },
      () => {
        // A run that a text tab makes real: its code runs in a process.
        const tab = parsed(odd)
        const answers = typeof tab === 'string' ? [`done:${tab}:${i}`] : []
        return { line: `{"op":"run","tab":${odd},"runId":${i},"code":"1","runtime":"node"}`, answers }
      },
      () => ({ line: `{"op":"${pick(['stop', 'close'])}","tab":${odd}}` }),
      () => ({
        line: `{"op":"expand","tab":"t${i}","runId":${i},"id":${odd},"ref":"${ref}"}`,
        answers: [`expanded:${ref}`],
      }),
      () => ({
        line: `{"op":"expand","tab":"t${i}","runId":${i},"id":1,"ref":${odd}}`,
        answers: refAnswer(odd).map((key) => key.replace(/^rpc:/, 'expanded:')),
      }),
    ]
    const made = pick(kinds)()
    // A run or expansion with a tab or run id that cannot be named back gets no answer.
    lines.push({ line: made.line, answers: answerable(made.line) ? (made.answers ?? []) : [] })
  }
  return lines
}

/** The value of a JSON text; long nested arrays stand for themselves as an array. */
function parsed(text) {
  return JSON.parse(text.length > 200 && text.startsWith('[') ? '[]' : text)
}

/** The answer that a line with this ref gets under an unknown operation or as a request. */
function refAnswer(odd) {
  const value = parsed(odd)
  const answerable = typeof value === 'string' && value.length <= 1000
  return answerable ? [`rpc:${value}`] : []
}

/** False for lines the engine cannot even parse as one record. */
function answerable(line) {
  try {
    return isRecord(JSON.parse(line))
  } catch {
    return false
  }
}

// Requests: each `ref` gets exactly one `rpc` answer, with `result` or with an
// English `error` text and, where an id fits, a `msg` record.
import { Failure } from './failure.mjs'
import { capText } from './log.mjs'
import { isRecord } from './params.mjs'

/** @returns {import('../../protocol/messages.ts').RpcReply} */
function errorAnswer(ref, error) {
  const text = error instanceof Error ? error.message : String(error)
  /** @type {import('../../protocol/messages.ts').RpcReply} */
  const answer = { ev: 'rpc', ref, error: text || 'The request failed.' }
  const msg = error?.msg
  if (isRecord(msg) && typeof msg.id === 'string') {
    answer.msg = isRecord(msg.args) ? { id: msg.id, args: msg.args } : { id: msg.id }
  }
  return answer
}

/**
 * True for a `ref` that can be sent back: a text of reasonable length. Any
 * other value, nested arrays for instance, might not even be written out.
 * @param {unknown} ref
 * @returns {ref is string}
 */
export function isAnswerableRef(ref) {
  return typeof ref === 'string' && ref.length <= 1000
}

/**
 * Answers `ref` with a failure; used for lines that cannot reach a method.
 * @param {import('./protocol.mjs').Emit} emit
 * @param {string} ref
 * @param {unknown} error
 */
export function refuse(emit, ref, error) {
  emit(errorAnswer(ref, error))
}

/**
 * Returns the handler of `rpc` operations over `methods`, a table of
 * `(params) => result or promise` keyed by method name. Its `idle()` settles
 * when every request received so far has been answered.
 */
export function createRequestHandler(methods, { emit, log }) {
  const inFlight = new Set()

  function settle(ref, method, outcome) {
    if (outcome.ok) {
      try {
        emit({ ev: 'rpc', ref, result: outcome.value ?? null })
        return
      } catch (error) {
        outcome = { ok: false, error: new Failure(`The answer could not be sent: ${error.message}`) }
      }
    }
    const answer = errorAnswer(ref, outcome.error)
    log.write(`${method} failed: ${answer.error}`)
    emit(answer)
  }

  async function respond(msg) {
    const { ref, method } = msg
    // The outcome travels in a record so that even `throw undefined` fails.
    let outcome
    try {
      if (method === undefined) throw new Failure('The request names no method.')
      if (typeof method !== 'string' || !Object.hasOwn(methods, method)) {
        throw new Failure(`Unknown method: ${capText(JSON.stringify(method), 80)}`)
      }
      const params = msg.params ?? {}
      if (!isRecord(params)) throw new Failure('The parameters must be an object.')
      outcome = { ok: true, value: await methods[method](params) }
    } catch (error) {
      outcome = { ok: false, error }
    }
    settle(ref, typeof method === 'string' ? capText(method, 80) : 'a request', outcome)
  }

  function handleRequest(msg) {
    if (!isAnswerableRef(msg.ref)) {
      log.write(
        msg.ref === undefined ? 'request without ref dropped' : 'request with a ref that cannot be answered dropped',
      )
      return
    }
    const answered = respond(msg)
    const done = () => inFlight.delete(answered)
    inFlight.add(answered)
    answered.then(done, done)
  }
  handleRequest.idle = () => Promise.allSettled([...inFlight])
  return handleRequest
}

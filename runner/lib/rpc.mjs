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
    settle(ref, String(method), outcome)
  }

  function handleRequest(msg) {
    if (msg.ref === undefined) {
      log.write('request without ref dropped')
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

// Checks of request parameters: a bad parameter fails the request with a
// plain text naming it.
import { Failure } from './failure.mjs'

export function isRecord(value) {
  return typeof value === 'object' && value !== null && !Array.isArray(value)
}

function badParam(name, what) {
  return new Failure(`The parameter "${name}" must be ${what}.`)
}

export function stringParam(params, name) {
  const value = params[name]
  if (typeof value !== 'string') throw badParam(name, 'a string')
  return value
}

export function recordParam(params, name) {
  const value = params[name]
  if (!isRecord(value)) throw badParam(name, 'an object')
  return value
}

/** A boolean that may be left out (false). */
export function flagParam(params, name) {
  const value = params[name] ?? false
  if (typeof value !== 'boolean') throw badParam(name, 'true or false')
  return value
}

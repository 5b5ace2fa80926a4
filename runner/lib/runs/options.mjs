// The options of a run, and the value each takes when a run message leaves
// it out or sends something other than a boolean.

export const RUN_OPTIONS = Object.freeze({
  expressionResults: true,
  showUndefined: false,
  loopProtection: true,
  magicComments: true,
  typescript: true,
  jsx: true,
})

/**
 * Every option of a run: the one `opts` gives, else its default.
 * @returns {{ -readonly [K in keyof typeof RUN_OPTIONS]: boolean }}
 */
export function runOptions(opts) {
  const given = opts && typeof opts === 'object' ? opts : {}
  return /** @type {{ -readonly [K in keyof typeof RUN_OPTIONS]: boolean }} */ (
    Object.fromEntries(
      Object.entries(RUN_OPTIONS).map(([name, fallback]) => [
        name,
        typeof given[name] === 'boolean' ? given[name] : fallback,
      ]),
    )
  )
}

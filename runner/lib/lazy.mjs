// Loads a module on first use, so that the engine starts quickly and a
// module that is missing or broken fails only the requests that need it.

/**
 * Returns a function giving the same promise of `create(module)` on every
 * call; its `started()` gives that promise, or undefined before the first call.
 */
export function lazy(load, create) {
  let instance
  const get = () => (instance ??= load().then(create))
  get.started = () => instance
  return get
}

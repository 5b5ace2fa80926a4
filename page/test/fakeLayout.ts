// Layout for component tests: happy-dom lays nothing out, so a test gives
// elements the sizes it needs.

type Measure = (element: HTMLElement) => number

type Measured = 'offsetHeight' | 'offsetTop' | 'clientHeight' | 'clientWidth' | 'scrollHeight'

/** Gives elements the layout that happy-dom lacks, for the properties named; answers the undo. */
export function fakeLayout(measures: Partial<Record<Measured, Measure>>): () => void {
  const saved = Object.keys(measures).map(
    (name) => [name, Object.getOwnPropertyDescriptor(HTMLElement.prototype, name)] as const,
  )
  for (const [name, measure] of Object.entries(measures)) {
    Object.defineProperty(HTMLElement.prototype, name, {
      configurable: true,
      get(this: HTMLElement) {
        return measure!(this)
      },
    })
  }
  return () => {
    for (const [name, descriptor] of saved) {
      if (descriptor) Object.defineProperty(HTMLElement.prototype, name, descriptor)
      else delete (HTMLElement.prototype as unknown as Record<string, unknown>)[name]
    }
  }
}

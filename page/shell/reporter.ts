// Sends the page's own uncaught failures to the engine's log.

export const reportBudget = 50

const ignoredFailure = /^(Canceled|ResizeObserver loop)/

function textOf(value: unknown): string {
  try {
    return String(value)
  } catch {
    // Objects without a prototype, or with a throwing toString.
    return Object.prototype.toString.call(value)
  }
}

function hasMessage(value: unknown): value is { message: unknown; name?: unknown; stack?: unknown } {
  return value !== null && (typeof value === 'object' || typeof value === 'function') && 'message' in value
}

/** The report's first line and the text the filter looks at. */
export function describeFailure(value: unknown): { text: string; filterText: string } {
  if (!hasMessage(value)) {
    const text = textOf(value)
    return { text, filterText: text }
  }
  const message = textOf(value.message)
  const name = value.name ? textOf(value.name) : 'Error'
  return { text: `${name}: ${message}`, filterText: message }
}

/** A reporter that sends at most `reportBudget` failures; a failed send is ignored. */
export function createReporter(send: (text: string) => Promise<unknown>): (value: unknown) => void {
  let left = reportBudget
  return (value) => {
    const { text, filterText } = describeFailure(value)
    if (ignoredFailure.test(filterText) || left === 0) return
    left -= 1
    const stack = hasMessage(value) && value.stack ? `\n${textOf(value.stack)}` : ''
    // A dead engine must not turn into a cascade of reports about reporting.
    Promise.resolve()
      .then(() => send(text + stack))
      .catch(() => {})
  }
}

/** Reports the window's uncaught errors and unhandled rejections. */
export function installReporter(target: Pick<Window, 'addEventListener'>, report: (value: unknown) => void): void {
  target.addEventListener('error', (event) => report(event.error ?? event.message))
  target.addEventListener('unhandledrejection', (event) => report(event.reason))
}

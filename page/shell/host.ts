// The page's one door to the desktop host: the object the host injects into
// the app's top frame, or null when the page runs anywhere else.

export interface HostBridge {
  invoke(command: string, args?: object): Promise<unknown>
  listen(event: string, handler: (payload: unknown) => void): Promise<() => void>
  /** Why the host loaded this page again; see `PageRestart`. */
  readonly restarted?: unknown
}

/**
 * Why the host loaded the page again: the web view's process stopped answering and the
 * user terminated it, or it crashed; null after an ordinary start.
 */
export type PageRestart = 'unresponsive' | 'crashed' | null

declare global {
  // eslint-disable-next-line no-var
  var tessikHost: HostBridge | undefined
}

export const hostBridge: HostBridge | null = globalThis.tessikHost ?? null

/** What the bridge says of a restart, when it says something this page knows. */
export function restartOf(bridge: HostBridge | null): PageRestart {
  const restarted = bridge?.restarted
  return restarted === 'unresponsive' || restarted === 'crashed' ? restarted : null
}

// The injected bridge rejects with the host's plain text; callers show
// `error.message`, so every failure leaves here as an Error.
function asError(failure: unknown): Error {
  return failure instanceof Error ? failure : new Error(String(failure))
}

function requireHost(): HostBridge {
  if (!hostBridge) throw new Error('the desktop host is not present')
  return hostBridge
}

export async function invoke(command: string, args?: object): Promise<unknown> {
  try {
    return await requireHost().invoke(command, args)
  } catch (failure) {
    throw asError(failure)
  }
}

export async function listen(event: string, handler: (payload: unknown) => void): Promise<() => void> {
  try {
    return await requireHost().listen(event, handler)
  } catch (failure) {
    throw asError(failure)
  }
}

/** The host's commands and events with Error failures, or null outside the desktop host. */
export const desktopHost: HostBridge | null = hostBridge && { invoke, listen }

// The page's one door to the desktop host: the object the host injects into
// the app's top frame, or null when the page runs anywhere else.

export interface HostBridge {
  invoke(command: string, args?: object): Promise<unknown>
  listen(event: string, handler: (payload: unknown) => void): Promise<() => void>
}

declare global {
  // eslint-disable-next-line no-var
  var tessikHost: HostBridge | undefined
}

export const hostBridge: HostBridge | null = globalThis.tessikHost ?? null

function requireHost(): HostBridge {
  if (!hostBridge) throw new Error('the desktop host is not present')
  return hostBridge
}

export function invoke(command: string, args?: object): Promise<unknown> {
  return requireHost().invoke(command, args)
}

export function listen(event: string, handler: (payload: unknown) => void): Promise<() => void> {
  return requireHost().listen(event, handler)
}

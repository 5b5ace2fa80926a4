// The page's one engine client. It is made on first use, not on import: the
// page's start-up asks for it first, so its subscription to the engine's lines
// is in place before anything sends.

import { desktopHost } from './host'
import { translate, translateMessage } from './i18n.svelte'
import { createEngineClient, type EngineClient } from './engine-client'

let client: EngineClient | undefined

export function engineClient(): EngineClient {
  client ??= createEngineClient({
    host: desktopHost,
    translate,
    translateMessage,
    // Thrown from a fresh task, so the window's error event (and the reporter) sees it.
    raise: (error) =>
      setTimeout(() => {
        throw error
      }),
  })
  return client
}

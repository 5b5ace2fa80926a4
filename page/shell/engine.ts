// The page's one engine client, started when this module first loads so the
// subscription to engine lines is in place before anything sends.

import { desktopHost } from './host.ts'
import { translate, translateMessage } from './i18n.svelte.ts'
import { createEngineClient } from './engine-client.ts'

export { createEngineClient, type EngineClient, type EngineMessage } from './engine-client.ts'

const client = createEngineClient({
  host: desktopHost,
  translate,
  translateMessage,
  // Thrown from a fresh task, so the window's error event (and the reporter) sees it.
  raise: (error) =>
    setTimeout(() => {
      throw error
    }),
})

export const inDesktopHost = client.inDesktopHost
export const kernelReady = client.kernelReady
export const sendToKernel = client.sendToKernel
export const callKernel = client.callKernel
export const onKernelEvent = client.onKernelEvent
export const onKernelLost = client.onKernelLost
export const onOffline = client.onOffline

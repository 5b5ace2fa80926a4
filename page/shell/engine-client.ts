// Talks to the engine over the runner line protocol: one JSON object per
// line out through `kernel_send`, one per `kernel` event back.

import type {
  EngineLine,
  LostEvent,
  PageLine,
  RequestMethod,
  RequestParams,
  RequestResult,
  RpcReply,
  RunEvent,
  StopOperation,
  TabOperation,
} from '../../protocol/messages'
import type { HostBridge } from './host'

type Listener<T extends unknown[] = []> = (...args: T) => void

/** A parsed engine line, or the host's loss event. */
export type EngineMessage = EngineLine | LostEvent

/** One request to the engine, typed by its method; a method without parameters may leave them out. */
export type CallKernel = <M extends RequestMethod>(
  method: M,
  ...params: Record<string, never> extends RequestParams<M> ? [RequestParams<M>?] : [RequestParams<M>]
) => Promise<RequestResult<M>>

export interface EngineClientDeps {
  /** The host object, or null outside the desktop host. */
  host: HostBridge | null
  /** Catalogue text for a failure key, in the current language. */
  translate: (key: 'engineDown' | 'engineRestarted' | 'engineUnreachable') => string
  /** Catalogue text of an engine `msg`, or the fallback when it has none we know. */
  translateMessage: (msg: unknown, fallback: string) => string
  /** Lets an error escape as an uncaught page error without stopping the caller. */
  raise: (error: unknown) => void
  random?: () => number
}

export interface EngineClient {
  readonly inDesktopHost: boolean
  readonly kernelReady: Promise<void>
  sendToKernel(message: TabOperation): Promise<void>
  callKernel: CallKernel
  onKernelEvent(listener: Listener<[RunEvent]>): () => void
  onKernelLost(listener: Listener): void
  onOffline(listener: Listener<[boolean]>): void
}

interface PendingCall {
  resolve: (result: unknown) => void
  reject: (error: Error) => void
}

/** A stop for no tab: the engine does nothing with it. */
const probeLine: StopOperation = { op: 'stop', tab: '' }

function failureText(error: unknown): string {
  if (typeof error === 'string') return error
  if (error !== null && typeof error === 'object') return JSON.stringify(error)
  return String(error)
}

export function createEngineClient(deps: EngineClientDeps): EngineClient {
  const { host, translate, translateMessage, raise } = deps
  const inDesktopHost = host !== null
  const eventListeners = new Set<Listener<[RunEvent]>>()
  const lossListeners = new Set<Listener>()
  const offlineListeners = new Set<Listener<[boolean]>>()
  const pendingCalls = new Map<string, PendingCall>()
  const refPrefix = (deps.random ?? Math.random)().toString(36).slice(2)
  let requestCount = 0
  let offline = false

  // A listener that throws must not keep the others, or the waiting
  // requests, from hearing about the message.
  function callEach<T extends unknown[]>(listeners: Set<Listener<T>>, ...args: T): void {
    for (const listener of listeners) {
      try {
        listener(...args)
      } catch (error) {
        raise(error)
      }
    }
  }

  function setOffline(value: boolean): void {
    if (value === offline) return
    offline = value
    callEach(offlineListeners, value)
  }

  function lostError(): Error {
    return new Error(translate(inDesktopHost ? 'engineRestarted' : 'engineUnreachable'))
  }

  function handleLost(): void {
    callEach(lossListeners)
    const waiting = [...pendingCalls.values()]
    pendingCalls.clear()
    for (const call of waiting) call.reject(lostError())
    setOffline(true)
    // The host takes no line until it has started the next engine, and starts
    // none after two quick losses: a line that changes nothing tells which.
    sendToKernel(probeLine).catch(() => {})
  }

  function settleReply(message: RpcReply): void {
    const ref = String(message.ref)
    const call = pendingCalls.get(ref)
    if (!call) return
    pendingCalls.delete(ref)
    if (message.error === undefined) call.resolve(message.result)
    else call.reject(new Error(translateMessage(message.msg, failureText(message.error))))
  }

  function dispatchKernelMessage(message: EngineMessage): void {
    if (message.ev === 'lost') handleLost()
    else if (message.ev === 'rpc') settleReply(message)
    else callEach(eventListeners, message)
  }

  function receiveLine(payload: unknown): void {
    let message: unknown
    try {
      message = JSON.parse(payload as string)
    } catch (error) {
      raise(error)
      return
    }
    if (message === null || typeof message !== 'object' || Array.isArray(message)) {
      raise(new Error(`engine line is not a JSON object: ${String(payload).slice(0, 200)}`))
      return
    }
    // The engine is ours: a parsed line is taken as the protocol says it is.
    dispatchKernelMessage(message as EngineMessage)
  }

  async function start(): Promise<void> {
    if (host) await host.listen('kernel', receiveLine)
    else setOffline(true)
  }

  const kernelReady = start()
  let listening = false
  void kernelReady.then(
    () => (listening = true),
    () => {},
  )

  async function sendToKernel(message: PageLine): Promise<void> {
    // Once listening, a line goes out at once, not after what the page does next (a
    // tab shown draws before a microtask would come).
    if (!listening) await kernelReady
    if (!host) throw lostError()
    try {
      await host.invoke('kernel_send', { line: JSON.stringify(message) })
    } catch {
      setOffline(true)
      // The host's own text (no engine, write failure) means nothing to the user.
      throw new Error(translate('engineDown'))
    }
    setOffline(false)
  }

  const callKernel: CallKernel = (method, params = {}) => {
    const ref = `${refPrefix}:${++requestCount}`
    return new Promise((resolve, reject) => {
      pendingCalls.set(ref, { resolve: resolve as (result: unknown) => void, reject })
      sendToKernel({ op: 'rpc', ref, method, params }).catch((error: Error) => {
        if (pendingCalls.delete(ref)) reject(error)
      })
    })
  }

  return {
    inDesktopHost,
    kernelReady,
    sendToKernel,
    callKernel,
    onKernelEvent(listener) {
      eventListeners.add(listener)
      return () => eventListeners.delete(listener)
    },
    onKernelLost(listener) {
      lossListeners.add(listener)
    },
    onOffline(listener) {
      offlineListeners.add(listener)
      listener(offline)
    },
  }
}

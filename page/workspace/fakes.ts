// Stand-ins for the page's engine, window and dialogs, shared by the workspace
// tests. Timers go through the global (fake) timers; frames run when a test says so.
import type { Clock } from './clock'
import { Environment } from './environment.svelte'
import { Sequence } from './sequence'
import type { TabServices } from './tab.svelte'

export const loadTime = 1_700_000_000_000

const englishTexts: Record<string, string> = {
  untitled: 'Untitled',
  expired: '[expired: run again]',
}

export function fakeTranslate(key: string, args?: Record<string, string | number>): string {
  return englishTexts[key] ?? (args ? `${key} ${JSON.stringify(args)}` : key)
}

/** A clock whose frames run only when `runFrames` is called. */
export function fakeClock(): Clock & { runFrames(): void; framesWaiting(): number } {
  const frames = new Map<number, () => void>()
  let lastFrame = 0
  return {
    now: () => Date.now(),
    setTimeout: (callback, ms) => setTimeout(callback, ms),
    clearTimeout: (handle) => clearTimeout(handle),
    requestFrame(callback) {
      frames.set(++lastFrame, callback)
      return lastFrame
    },
    cancelFrame: (handle) => void frames.delete(handle),
    runFrames() {
      const due = [...frames.values()]
      frames.clear()
      for (const callback of due) callback()
    },
    framesWaiting: () => frames.size,
  }
}

/** Records every line sent to the engine; a send fails while `failing` is set. */
export function fakeEngine() {
  const sent: Record<string, unknown>[] = []
  const engine = {
    sent,
    failing: false,
    sendToKernel(message: object): Promise<void> {
      sent.push(message as Record<string, unknown>)
      return engine.failing ? Promise.reject(new Error('the engine is not running')) : Promise.resolve()
    },
    ops: (op: string) => sent.filter((message) => message.op === op),
  }
  return engine
}

let uuids = 0

export function fakeTabServices(overrides: Partial<TabServices> = {}) {
  const engine = fakeEngine()
  const clock = fakeClock()
  const services = {
    sendToKernel: engine.sendToKernel,
    settings: { autoRun: true, typescript: true },
    runOptions: () => ({ expressionResults: true }),
    languageTag: () => 'en',
    translate: fakeTranslate,
    environment: new Environment(),
    clock,
    randomUUID: () => `uuid-${++uuids}`,
    entrySeq: new Sequence(0),
    runSeq: new Sequence(loadTime),
    ...overrides,
  } satisfies TabServices
  return { services, engine, clock }
}

/** The editor package's keeper of the TypeScript worker, as far as the patch touches it. */
export interface PatchableWorkerManager {
  getLanguageServiceWorker(...resources: unknown[]): Promise<unknown>
}

/**
 * Holds every request for the TypeScript worker until `ready` settles. The
 * keeper makes the worker on the first request, with the extra libraries the
 * defaults hold at that moment, so what `ready` adds is in the worker's very
 * first answer rather than in a later update.
 */
export function waitBeforeWorker(prototype: PatchableWorkerManager, ready: () => Promise<void>): void {
  const original = prototype.getLanguageServiceWorker
  prototype.getLanguageServiceWorker = async function (...resources: unknown[]) {
    await ready()
    return original.apply(this, resources)
  }
}

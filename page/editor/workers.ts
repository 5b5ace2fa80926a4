/**
 * Starts the worker the editor package asks for: the patched TypeScript worker
 * for the script languages, the generic editor worker for everything else. Both
 * are classic workers, which load from the page's own scheme.
 */
export function getWorker(_workerId: string, label: string): Worker {
  if (label === 'typescript' || label === 'javascript') {
    return new Worker(new URL('./ts.worker.ts', import.meta.url))
  }
  return new Worker(new URL('./editor.worker.ts', import.meta.url))
}

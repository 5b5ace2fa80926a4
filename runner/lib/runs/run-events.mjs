// What the page hears of one run: its entries, up to the limit, then exactly
// one `done`. An entry that ends the run early is the last one shown.
import { runnerMessage } from '../failure.mjs'

export const OUTPUT_LIMIT = 10000

/**
 * `beforeDone()` is called when the run finishes, before its `done`, to pass
 * on what is still held; `onEnded()` after a run ended early with an error,
 * `onDone()` after `done`.
 * @param {{
 *   emit: import('../protocol.mjs').Emit,
 *   tag: { tab: string, runId: number },
 *   beforeDone: () => void,
 *   onEnded: () => void,
 *   onDone: () => void,
 * }} options
 */
export function createRunEvents({ emit, tag, beforeDone, onEnded, onDone }) {
  let entries = 0
  // 'open' takes entries; 'ending' after an entry that ends the run early;
  // 'done' once `done` has gone out.
  let state = 'open'

  /** Ends the run at once with one error entry. */
  function end(fields) {
    if (state !== 'open') return
    state = 'ending'
    emit({ ev: 'entry', ...tag, line: null, kind: 'error', ...fields })
    finish()
    onEnded()
  }

  function finish() {
    if (state === 'done') return
    beforeDone()
    // What was passed on may have reached the limit, which has ended the run.
    if (state === 'done') return
    state = 'done'
    emit({ ev: 'done', ...tag })
    onDone()
  }

  return {
    get done() {
      return state === 'done'
    },
    entry(fields) {
      if (state !== 'open') return
      if (++entries > OUTPUT_LIMIT) return end(runnerMessage('eOutputLimit', { n: OUTPUT_LIMIT }))
      emit({ ev: 'entry', ...tag, ...fields })
    },
    clear() {
      if (state !== 'done') emit({ ev: 'clear', ...tag })
    },
    end,
    finish,
  }
}

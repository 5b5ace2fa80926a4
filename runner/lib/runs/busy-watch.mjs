// Whether a run process still answers: one that sends nothing for a while
// is unresponsive until it is heard from again.

export const UNRESPONSIVE_MS = 3000

/**
 * `isWatched()` says whether the run may still be called unresponsive.
 * Answers `{ heard(), stop() }`.
 */
export function createBusyWatch({ isWatched, onUnresponsive, onResponsive }) {
  let unresponsive = false
  const timer = setTimeout(() => {
    if (!isWatched()) return
    unresponsive = true
    onUnresponsive()
  }, UNRESPONSIVE_MS)
  timer.unref()
  return {
    heard() {
      if (unresponsive) {
        unresponsive = false
        onResponsive()
      }
      timer.refresh()
    },
    stop() {
      clearTimeout(timer)
    },
  }
}

// A queue that runs asynchronous jobs one after another, in the order given.

export function createSerialQueue() {
  let tail = Promise.resolve()
  return {
    /** Runs `job` after every job queued before it; settles with its outcome. */
    run(job) {
      const result = tail.then(job)
      tail = result.catch(() => {})
      return result
    },
    /** Settles once every job queued so far has finished. */
    idle() {
      return tail
    },
  }
}

// What a browser run's page posts to the window, in order. The page runs on
// the window's thread, so whatever its console calls cost holds the window's
// frames: a call only queues its entry, and the entries go out in later
// tasks, up to BATCH_SIZE in one message and TASK_MS of sending a task, so
// that the window draws between them, and a page that logs without end is
// still kept up with. A batch goes as one JSON text, which crosses to the
// window in a fraction of the time its objects take. Past MAX_WAITING
// messages, the page's calls send the oldest themselves: what waits stays
// small enough to send at once when the page goes away.
const BATCH_SIZE = 200
const TASK_MS = 4
const MAX_WAITING = 64

/**
 * `send(message)` posts one message; `schedule(task)` runs `task` in a later
 * task of the page; `now()` is a clock in ms. An entry's `line` may be a
 * function that gives the line, read only when the entry goes out.
 * @param {{
 *   send: (message: import('../../../protocol/messages.ts').PostedReply) => void,
 *   schedule: (task: () => void) => void,
 *   now: () => number,
 * }} options
 */
export function createOutbox({ send, schedule, now }) {
  // Taken now: the run's code may replace the global.
  const toJson = JSON.stringify
  // Code that gives every object or list a toJSON would garble the text (a
  // list has the prototypes of both).
  const plainJson = () => !('toJSON' in Array.prototype)
  const waiting = []

  // Whenever messages wait, a task to send them is scheduled.
  function queue(message) {
    if (waiting.length === 0) schedule(sendSome)
    waiting.push(message)
    if (waiting.length > MAX_WAITING) sendNext()
  }

  function encoded(entries) {
    for (const entry of entries) if (typeof entry.line === 'function') entry.line = entry.line()
    return plainJson() ? toJson(entries) : entries
  }

  function sendNext() {
    const message = waiting.shift()
    send(message.ev === 'entries' ? { ev: 'entries', entries: encoded(message.entries) } : message)
  }

  function sendSome() {
    const start = now()
    while (waiting.length > 0) {
      sendNext()
      if (now() - start >= TASK_MS) break
    }
    if (waiting.length > 0) schedule(sendSome)
  }

  return {
    /** Queues an output entry's fields. */
    entry(fields) {
      const last = waiting[waiting.length - 1]
      if (last?.ev === 'entries' && last.entries.length < BATCH_SIZE) last.entries.push(fields)
      else queue({ ev: 'entries', entries: [fields] })
    },
    /**
     * Queues any other message, after the entries queued before it.
     * @param {Exclude<import('../../../protocol/messages.ts').PageReply, { ev: 'entries' }>} message
     */
    post: queue,
    /** Sends everything queued now, as the page goes away. */
    sendAll() {
      while (waiting.length > 0) sendNext()
    },
  }
}

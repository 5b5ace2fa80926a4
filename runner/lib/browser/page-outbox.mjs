// What a browser run's page posts to the window, in order. The page runs on
// the window's thread, so whatever its console calls cost holds the window's
// frames: a call only queues its entry, and the entries go out in later
// tasks, up to BATCH_SIZE in one message and one message a task, so that the
// window draws between them. A batch goes as one JSON text, which crosses to
// the window in a fraction of the time its objects take.
const BATCH_SIZE = 200

/**
 * `send(message)` posts one message; `schedule(task)` runs `task` in a later
 * task of the page. An entry's `line` may be a function that gives the line,
 * read only when the entry goes out.
 * @param {{ send: (message: import('../../../protocol/messages.ts').PostedReply) => void, schedule: (task: () => void) => void }} options
 */
export function createOutbox({ send, schedule }) {
  // Taken now: the run's code may replace the global.
  const toJson = JSON.stringify
  // Code that gives every object or list a toJSON would garble the text (a
  // list has the prototypes of both).
  const plainJson = () => !('toJSON' in Array.prototype)
  const waiting = []

  function queue(message) {
    if (waiting.length === 0) schedule(sendNext)
    waiting.push(message)
  }

  function encoded(entries) {
    for (const entry of entries) if (typeof entry.line === 'function') entry.line = entry.line()
    return plainJson() ? toJson(entries) : entries
  }

  function sendNext() {
    const message = waiting.shift()
    if (message === undefined) return
    if (waiting.length > 0) schedule(sendNext)
    send(message.ev === 'entries' ? { ev: 'entries', entries: encoded(message.entries) } : message)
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

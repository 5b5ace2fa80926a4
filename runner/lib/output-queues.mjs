// The engine's output is shared by every tab, and one tab's run may print
// without end. Lines wait in one queue per tab (and one for the engine's own
// answers) and go out in small writes that take a few lines of every queue in
// turn, so a line of a quiet tab waits behind about one write of the others,
// and the engine, whose writes wait while the reader is behind, reads its
// input between them. A tab whose queue grows long is told to stop reading
// its run until the queue has gone down: its run process then waits on its
// own full pipe. The lines of one queue keep their order, and none is dropped.

/** Lines taken from a queue at its turn, and the size at which a write goes out. */
export const TURN_LINES = 8
export const WRITE_BYTES = 16 * 1024
/** Lines of a tab waiting at which its run is held, and at which it goes on. */
export const HIGH_WATER = 300
export const LOW_WATER = 100

/**
 * `write(text)` writes one turn's lines and answers false when the stream
 * wants to drain first; `waitForDrain(resume)` calls `resume` once it has.
 * Answers `{ push(key, line), waitForRoom(key, onRoom), writeAll() }`.
 * @param {{ write: (text: string) => boolean, waitForDrain: (resume: () => void) => void }} stream
 */
export function createOutputQueues({ write, waitForDrain }) {
  /** @type {Map<string, string[]>} */
  const queues = new Map()
  /** @type {Map<string, () => void>} */
  const waitingForRoom = new Map()
  let scheduled = false

  function schedule() {
    if (scheduled) return
    scheduled = true
    // Writing waits for the end of the event loop's turn, so that what the
    // turn emits leaves together.
    setImmediate(writeTurn)
  }

  /**
   * Takes `count` lines of each queue in turn until `bytes` are taken or
   * every queue is empty. The queues taken from go last for the next write.
   */
  function take(count, bytes) {
    let text = ''
    while (queues.size > 0 && text.length < bytes) {
      for (const [key, lines] of queues) {
        text += lines.splice(0, count).join('')
        queues.delete(key)
        if (lines.length > 0) queues.set(key, lines)
        const onRoom = waitingForRoom.get(key)
        if (onRoom && lines.length <= LOW_WATER) {
          waitingForRoom.delete(key)
          onRoom()
        }
        if (text.length >= bytes) break
      }
    }
    return text
  }

  function writeTurn() {
    scheduled = false
    if (queues.size === 0) return
    const drained = write(take(TURN_LINES, WRITE_BYTES))
    if (queues.size === 0) return
    // What arrived meanwhile is read before the next turn.
    if (drained) schedule()
    else {
      scheduled = true
      waitForDrain(() => {
        scheduled = false
        schedule()
      })
    }
  }

  return {
    /** Queues one line (ending with its line break) of `key`. */
    push(key, line) {
      const lines = queues.get(key)
      if (lines) lines.push(line)
      else queues.set(key, [line])
      schedule()
    },
    /**
     * Whether `key` may go on adding lines. When it may not, `onRoom` is
     * called once its queue has gone down.
     */
    waitForRoom(key, onRoom) {
      if ((queues.get(key)?.length ?? 0) < HIGH_WATER) return true
      waitingForRoom.set(key, onRoom)
      return false
    },
    /** Writes every waiting line now, as the process ends. */
    writeAll() {
      const text = take(Infinity, Infinity)
      if (text !== '') write(text)
    },
  }
}

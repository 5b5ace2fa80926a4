import type { editor } from 'monaco-editor'

/** A key as the editor package's key handling sees it. */
interface KeyEvent {
  readonly browserEvent: KeyboardEvent
}

/** The editor package's key handling: it runs the command bound to a key and says whether it took the key. */
interface KeyDispatcher {
  _dispatch(event: KeyEvent, target: unknown): boolean
}

/**
 * Keeps each key pressed in the editor that neither its key bindings nor anything
 * else took, until the function returned is called (once the editor's later
 * features and their keys have come): it then gives those keys to the editor's
 * key handling again, in order, so that a key of a feature still loading (find,
 * completion, the command palette...) acts late instead of being lost. A key taken
 * at the time (typing, moving, undo, the window's own chords) is not given again.
 */
export function holdEarlyKeys(codeEditor: editor.ICodeEditor): () => void {
  const keys = (codeEditor as unknown as { _standaloneKeybindingService: KeyDispatcher | null })
    ._standaloneKeybindingService
  if (!keys) return () => {}
  const dispatch = keys._dispatch
  const left: [KeyEvent, unknown][] = []
  keys._dispatch = (event, target) => {
    left.push([event, target])
    return dispatch.call(keys, event, target)
  }
  return () => {
    delete (keys as Partial<KeyDispatcher>)._dispatch
    // Whatever took a key, the key bindings or a handler after them, kept it from its
    // default action.
    for (const [event, target] of left) if (!event.browserEvent.defaultPrevented) dispatch.call(keys, event, target)
  }
}

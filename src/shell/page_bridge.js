// The page's one way to the host, injected by the host into the app's own top frame
// before any page script runs. The host appends the call with the per-launch token and
// the window's label: no other frame, and no page of another origin, ever holds the
// token, and the host refuses every message without it. `restarted` says why the host
// loaded this page again: "unresponsive" (the user terminated its process, which had
// stopped answering) or "crashed"; null for a page loaded as usual.
;(function (token, windowLabel, restarted) {
  'use strict'
  if (location.protocol !== 'tessik:' || location.host !== 'localhost') return
  const handlers = window.webkit && window.webkit.messageHandlers
  const channel = handlers && handlers.tessik
  if (!channel || Object.prototype.hasOwnProperty.call(window, 'tessikHost')) return
  // Taken now, so that later page code cannot change what the bridge uses.
  const post = channel.postMessage.bind(channel)
  const stringify = JSON.stringify
  const parse = JSON.parse
  const later = setTimeout

  const listeners = new Map() // handler id -> { event, handler }
  let nextListener = 1

  function errorText(error) {
    return error && typeof error.message === 'string' ? error.message : String(error)
  }

  // Calls a host command with named arguments. Resolves with its result (null when it
  // has none); rejects with the host's error text, a plain string.
  function invoke(command, args) {
    let body
    try {
      body = stringify({ token, command: String(command), args: args === undefined ? {} : args })
    } catch (error) {
      return Promise.reject(errorText(error))
    }
    return post(body).then(
      (answer) => (typeof answer === 'string' ? parse(answer) : null),
      (error) => {
        throw errorText(error)
      },
    )
  }

  // Subscribes `handler` to the host event `event`; it is called with each event's
  // payload. Resolves, once the host knows of the listener, with a function that
  // unsubscribes it.
  async function listen(event, handler) {
    if (typeof handler !== 'function') throw 'listen needs a handler function'
    const name = String(event)
    const id = nextListener++
    listeners.set(id, { event: name, handler })
    try {
      await invoke('plugin:event|listen', { event: name, target: { kind: 'Any' }, handler: id })
    } catch (error) {
      listeners.delete(id)
      throw error
    }
    let listening = true
    return function unlisten() {
      if (!listening) return Promise.resolve()
      listening = false
      listeners.delete(id)
      return invoke('plugin:event|unlisten', { event: name, eventId: id }).then(
        () => undefined,
        () => undefined,
      )
    }
  }

  // Called by the host for each event. A handler's failure becomes an uncaught error of
  // the page, as it would in an ordinary event listener.
  function dispatch(event, payload) {
    for (const entry of Array.from(listeners.values())) {
      if (entry.event !== event) continue
      try {
        entry.handler(payload)
      } catch (error) {
        later(() => {
          throw error
        })
      }
    }
  }

  // The frameless window's drag region: pressing the primary button on an element
  // marked data-drag-region (itself, not a child of it) moves the window; a double
  // click maximises it or gives it back its size.
  document.addEventListener(
    'mousedown',
    (event) => {
      const target = event.target
      if (event.button !== 0 || !(target instanceof Element) || !target.hasAttribute('data-drag-region')) return
      event.preventDefault()
      const command = event.detail === 2 ? 'plugin:window|internal_toggle_maximize' : 'plugin:window|start_dragging'
      invoke(command).catch(() => {})
    },
    true,
  )

  // The web view's own alert, confirm and prompt boxes are not shown to the app's page,
  // which has dialogs of its own: alert and confirm ask the native message dialog,
  // which the access list refuses, so an alert does nothing and a confirm gives a
  // rejected promise; a prompt is answered at once as cancelled.
  const fixedMethod = { enumerable: false, configurable: true, writable: true }
  Object.defineProperty(window, 'alert', {
    ...fixedMethod,
    value: function alert(message) {
      invoke('plugin:dialog|message', { message: String(message) }).catch(() => {})
    },
  })
  Object.defineProperty(window, 'confirm', {
    ...fixedMethod,
    value: function confirm(message) {
      return invoke('plugin:dialog|message', { message: String(message), buttons: 'OkCancel' }).then(
        (answer) => answer === 'Ok',
      )
    },
  })

  Object.defineProperty(window, 'prompt', {
    ...fixedMethod,
    value: function prompt() {
      return null
    },
  })

  const host = Object.freeze({ windowLabel, restarted, invoke, listen })
  const fixed = { enumerable: false, configurable: false, writable: false }
  Object.defineProperty(window, 'tessikHost', { ...fixed, value: host })
  Object.defineProperty(window, '__tessikHostDispatch', { ...fixed, value: dispatch })
})

// The run-time of a browser run's page, bundled into the page's runtime.js.
// It gives the instrumented code what the Node run-time gives it (values,
// declarations, loop guards, modules, the console) and reports to the
// application's frame by window messages (entries, clear and done, through
// its outbox); it answers the frame's pings and value expansions. It takes
// messages only from its parent window and posts only to the application's
// origin. The page lives on after its code has finished ("done"): its timers
// and event handlers may still log and fail, and those entries are posted too.
import { createValueSerializer } from '../values/serialize.mjs'
import { runnerMessage } from '../failure.mjs'
import { captureConsole } from '../child/console.mjs'
import { formatText } from './format-text.mjs'
import { createOutbox } from './page-outbox.mjs'
import { codeLine, errorLine, shownStack, uncaughtText } from './page-stack.mjs'

const LOOP_LIMIT_MS = 1000
const TURN_MS = 100

/** `config`: { tab, runId, appOrigin, modules (specifier -> file), nodeOnly (names) }. */
export function startPage(config) {
  const base = new URL('./', location.href).href
  const serializer = createValueSerializer({ errorText: (error) => shownStack(error, base) })
  const serialize = (value) => serializer.serialize(value)
  let ended = false
  let started = false
  // The loop guard's clock: it stands still while a loop keeps the page busy.
  let turnedAt = Date.now()
  setInterval(() => {
    turnedAt = Date.now()
  }, TURN_MS)

  // A message channel's task comes at once, where a timer's may wait 4 ms.
  const pump = new MessageChannel()
  const outbox = createOutbox({
    send(message) {
      if (window.parent === window) return
      window.parent.postMessage({ pimzel: true, tab: config.tab, runId: config.runId, ...message }, config.appOrigin)
    },
    schedule(task) {
      pump.port1.onmessage = task
      pump.port2.postMessage(null)
    },
    now: performance.now.bind(performance),
  })
  window.addEventListener('pagehide', outbox.sendAll)
  const { entry, post } = outbox

  function end() {
    if (ended) return
    ended = true
    post({ ev: 'done' })
  }

  window.addEventListener('message', (event) => {
    if (event.source !== window.parent || event.data?.pimzel !== true) return
    const { op, id, ref } = event.data
    if (op === 'ping') post({ ev: 'pong' })
    else if (op === 'expand') post({ ev: 'expanded', ref, node: serializer.expand(id) })
  })

  // Reading a stack's text costs about three times what making it does: a
  // console call only makes the stack, and its line is read as it goes out.
  // Taken now, as the run's code may replace the global.
  const StackError = Error
  const callerLine = () => {
    const stack = new StackError()
    return () => codeLine(stack.stack)
  }

  const STOPPED = Symbol('stopped')
  function fail(error, line = errorLine(error)) {
    if (error?.[STOPPED]) return
    entry({ line, kind: 'error', text: uncaughtText(error) })
    end()
  }
  /** Ends the run with the engine's message `id` and stops the code that ran into it. */
  function stop(line, id, args) {
    const { text, msg } = runnerMessage(id, args)
    entry({ line, kind: 'error', text, msg })
    end()
    throw Object.assign(new Error(text), { [STOPPED]: true })
  }

  window.addEventListener('error', (event) => {
    // A syntax error of code.js has no stack, only the place it was found.
    fail(event.error ?? event.message, codeLine(`${event.filename}:${event.lineno}:0`) ?? errorLine(event.error))
  })
  window.addEventListener('unhandledrejection', (event) => fail(event.reason))

  captureConsole({ report: entry, clear: () => post({ ev: 'clear' }), serialize, format: formatText, callerLine })

  function importModule(specifier) {
    const name = String(specifier)
    if (config.nodeOnly.includes(name) || name.startsWith('node:')) {
      stop(callerLine(), 'eNodeOnly', { name })
    }
    if (Object.hasOwn(config.modules, name)) {
      return import(new URL(config.modules[name], location.href).href).then((module) => module.namespace)
    }
    return import(name)
  }

  const runtime = {
    value(line, value) {
      if (value !== undefined || config.showUndefined) entry({ line, kind: 'result', values: [serialize(value)] })
      return value
    },
    declared(line, values) {
      if (config.showUndefined || values.some((v) => v !== undefined))
        entry({ line, kind: 'result', values: values.map(serialize) })
    },
    loop(line) {
      if (Date.now() - turnedAt < LOOP_LIMIT_MS) return
      stop(line, 'eLoop', { line })
    },
    import: importModule,
    meta: { url: location.href, resolve: (specifier) => new URL(specifier, location.href).href },
  }

  // A page whose code did not even parse has nothing more to do.
  document.addEventListener('DOMContentLoaded', () => {
    if (!started) end()
  })

  /** Called by code.js with the run's code as a function of its run-time. */
  return function run(body) {
    started = true
    body(runtime).then(end, (error) => fail(error))
  }
}

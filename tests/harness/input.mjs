// Real keyboard and pointer input into the window through xdotool, as a user gives
// it, and waits until the page has seen it: X input reaches the page a while after
// xdotool returns, later still on a busy machine.
import { nameOf, readCode, readMenu } from './page.mjs'

const xdotool = (app, ...args) => app.display.x('xdotool', args)

/** Real key presses into the focused window: `keys` for named keys, `text` for typing. */
export async function press(app, ...keys) {
  await xdotool(app, 'key', '--clearmodifiers', ...keys)
}

/** Types `text` key by key; a line break is a press of Return, as xdotool's own is not. */
export async function typeText(app, text) {
  const [first, ...rest] = text.split('\n')
  if (first) await xdotool(app, 'type', '--delay', '15', first)
  for (const line of rest) {
    await press(app, 'Return')
    if (line) await xdotool(app, 'type', '--delay', '15', line)
  }
}

// Has the page (or the page of the frame that `frame` finds) note where it last saw the
// pointer, moving or dragging over it, and whether a press at `from` has been released
// since. The mouse events count as well as the pointer events: after a drag of the
// page's own, WebKit takes the next press for a move with a button held, and sends no
// pointerdown. Points are in the app page's coordinates, which are the window's.
async function watchPointer(app, from, frame) {
  const inPage = (script, ...args) =>
    frame ? app.executeInFrame(frame, script, ...args) : app.execute(script, ...args)
  const origin = frame
    ? await app.execute(
        `const frame = document.querySelector(arguments[0]), r = frame.getBoundingClientRect()
         return { x: r.left + frame.clientLeft, y: r.top + frame.clientTop }`,
        frame,
      )
    : { x: 0, y: 0 }
  const local = (point) => ({ x: point.x - origin.x, y: point.y - origin.y })
  await inPage(
    `window.__pointerWatch?.stop()
     const from = arguments[0]
     const watch = { at: null, pressed: false, released: false }
     const listeners = {
       pointermove: (e) => (watch.at = { x: e.clientX, y: e.clientY }),
       pointerdown: (e) => (watch.pressed ||= Math.abs(e.clientX - from.x) <= 1 && Math.abs(e.clientY - from.y) <= 1),
       pointerup: () => (watch.released ||= watch.pressed),
     }
     const types = {
       pointermove: ['pointermove', 'mousemove', 'dragover'],
       pointerdown: ['pointerdown', 'mousedown'],
       pointerup: ['pointerup', 'mouseup', 'dragend', 'drop'],
     }
     const each = (act) => Object.entries(types).forEach(([kind, names]) => names.forEach((name) => act(name, listeners[kind])))
     each((name, listener) => addEventListener(name, listener, true))
     watch.stop = () => each((name, listener) => removeEventListener(name, listener, true))
     window.__pointerWatch = watch`,
    local(from),
  )
  return {
    /** Whether the page last saw the pointer at `point`, within a pixel. */
    async at(point) {
      const seen = await inPage('return window.__pointerWatch.at')
      const wanted = local(point)
      return Boolean(seen) && Math.abs(seen.x - wanted.x) <= 1 && Math.abs(seen.y - wanted.y) <= 1
    },
    released: () => inPage('return window.__pointerWatch.released'),
  }
}

/**
 * Moves the pointer to `at` (window coordinates) and waits until the page has seen it
 * there: until then, the tooltip of what the pointer rested on before can show with
 * the text it had, over the spot, and take the next click.
 */
async function pointerRests(app, window, at) {
  const watch = await watchPointer(app, at)
  // A move away first: a pointer already there would make no move to be seen.
  const to = (x) => ['mousemove', '--window', window, String(x), String(at.y)]
  await xdotool(app, ...to(at.x + 4), ...to(at.x))
  await app.waitFor('the page to see the pointer there', () => watch.at(at))
}

/**
 * Runs `act`, real pointer input that presses at `at` (window coordinates) and
 * releases, and waits until the page has seen that press released.
 */
async function pointerSeen(app, at, act) {
  const watch = await watchPointer(app, at)
  await act()
  await app.waitFor('the page to see the pointer released', watch.released)
}

/**
 * Drags with the real pointer as a hand does: presses at `from`, moves in `steps` to
 * each point of `via` and on to `to`, holds at each until the drag has arrived there,
 * lets go, and waits until the release is taken. Points are in window coordinates,
 * taken where the window stood when the drag began (points outside it reach other
 * windows).
 *
 * The page watches by default (`watch` names a frame to watch in that frame's page):
 * the drag has arrived at a point once the page has seen the pointer there, and at `to`
 * once `arrived()` holds too; the release is taken once the page has seen it, or once
 * `released()` holds when given. A drag that the page does not follow, as the window
 * manager's moves and resizes, passes `watch: false`.
 */
export async function drag(app, from, to, { via = [], steps = 8, watch = true, arrived, released } = {}) {
  const origin = await app.geometry()
  const onScreen = ({ x, y }) => [String(Math.round(origin.x + x)), String(Math.round(origin.y + y))]
  const watcher = watch ? await watchPointer(app, from, watch === true ? undefined : watch) : null
  await xdotool(app, 'mousemove', '--sync', ...onScreen(from), 'mousedown', '1')
  let at = from
  for (const point of [...via, to]) {
    for (let step = 1; step <= steps; step++) {
      const x = at.x + ((point.x - at.x) * step) / steps
      const y = at.y + ((point.y - at.y) * step) / steps
      await xdotool(app, 'mousemove', '--sync', ...onScreen({ x, y }))
    }
    at = point
    // A drag can begin after the moves that led it on, and GTK's drag source sends no
    // position while it awaits the answer to the one before: a hand's slight stir at
    // the point is what carries the last one there. Released before it arrives, the
    // drag would end on a spot passed on the way, or before it began.
    const last = point === to
    await app.waitFor(`the drag to arrive at ${point.x}, ${point.y}`, async () => {
      if ((!watcher || (await watcher.at(point))) && (!last || !arrived || (await arrived()))) return true
      await xdotool(app, 'mousemove', '--sync', ...onScreen({ x: point.x + 1, y: point.y }))
      await xdotool(app, 'mousemove', '--sync', ...onScreen(point))
      return false
    })
  }
  await xdotool(app, 'mouseup', '1')
  const taken = released ?? watcher?.released
  if (taken) await app.waitFor('the release to be taken', taken)
}

/** Waits for the editor, which loads after the window's first paint: the code shows as text until then. */
export async function editorShown(app) {
  await app.waitFor(
    'the editor',
    () => app.execute(`return document.querySelector('[role=code] .view-lines') !== null`),
    { timeout: 30000 },
  )
}

/** Gives the window the input focus and clicks into the editor's text. */
export async function focusEditor(app) {
  await editorShown(app)
  const window = await app.windowId()
  await xdotool(app, 'windowactivate', '--sync', window)
  const spot = await app.execute(`
    const rect = document.querySelector('[role=code] .view-lines').getBoundingClientRect()
    return { x: Math.round(rect.left + 40), y: Math.round(rect.top + 6) }
  `)
  await pointerRests(app, window, spot)
  // A stale tooltip's window may take a moment more to go.
  await app.waitFor('no popup over the window', async () => (await app.display.popups()).length === 0)
  const focused = () =>
    app.execute(`return document.hasFocus() && Boolean(document.activeElement?.closest('[role=code]'))`)
  // Keys sent before the page has seen the click can overtake it: the click would
  // then land after them, on a cursor or selection they moved. Right after the editor
  // first shows, a click it has seen can still leave the focus on the page's body: a
  // few seconds on, it is clicked again, too late to make a double click.
  await app.waitFor(
    'the editor to hold the focus',
    async () => {
      await pointerSeen(app, spot, () => xdotool(app, 'click', '1'))
      return app.waitFor('the focus to follow the click', focused, { timeout: 3000 }).catch(() => false)
    },
    { timeout: 30000 },
  )
}

/** Puts `code` in the editor in place of all it holds, as one paste, and waits until it shows. */
export async function replaceCode(app, code) {
  await focusEditor(app)
  await press(app, 'ctrl+a', 'Delete')
  // Keys reach the page later than a script does: inserted first, the code would be deleted.
  await app.waitFor('the editor to empty', async () => (await app.execute(readCode)) === '')
  await app.execute(
    `document.querySelector('[role=code] textarea').focus()
     document.execCommand('insertText', false, arguments[0])`,
    code,
  )
  await app.waitFor('the code in the editor', async () => (await app.execute(readCode)) === code)
}

/** Replaces the editor's whole text by typing `code`, key by key. */
export async function retype(app, code) {
  await focusEditor(app)
  await press(app, 'ctrl+a', 'BackSpace')
  await typeText(app, code)
}

/**
 * Clicks with the real pointer the middle of an element that `selector` finds, once it
 * shows: the `which`th of them when a number, or the first enabled one whose name (see
 * `nameOf`) is `which` when a string.
 */
export async function clickOn(app, selector, which = 0) {
  const spot = await app.waitFor(`${selector} ${which} to show`, () =>
    app.execute(
      `const nameOf = ${nameOf}
       const [selector, which] = arguments
       const found = [...document.querySelectorAll(selector)]
       const element = typeof which === 'number' ? found[which] : found.find((e) => !e.disabled && nameOf(e) === which)
       const rect = element?.getBoundingClientRect()
       return rect && rect.width > 0 ? { x: Math.round(rect.left + rect.width / 2), y: Math.round(rect.top + rect.height / 2) } : null`,
      selector,
      which,
    ),
  )
  await pointerRests(app, await app.windowId(), spot)
  await xdotool(app, 'click', '1')
}

/** The main menu (as `readMenu` gives it) once `check` holds for it. */
export function menuWhen(app, what, check) {
  return app.waitFor(what, async () => {
    const menu = await app.execute(readMenu)
    return check(menu) ? menu : null
  })
}

/**
 * Opens the main menu from its button and chooses, with the pointer, the row `row` of
 * the group `group`: each a name, or a place counted from 0 (rows without the separators).
 */
export async function chooseInMenu(app, group, row) {
  const groups = '[role=menuitem][aria-haspopup=menu]'
  await clickOn(app, 'button[aria-haspopup=menu]:not([role=menuitem])')
  await menuWhen(app, 'the main menu', (menu) => menu !== null)
  const name =
    typeof group === 'string'
      ? group
      : await app.execute(`return (${nameOf})(document.querySelectorAll(arguments[0])[arguments[1]])`, groups, group)
  await clickOn(app, groups, name)
  await menuWhen(app, `the rows of ${name}`, (menu) => menu?.group === name)
  await clickOn(app, `[role=menu][aria-label="${name}"] [role=menuitem]`, row)
}

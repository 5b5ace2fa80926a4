// Page-side probes for whole-program tests: scripts run in the real window that
// read what a user sees (the editor's line numbers and the output groups beside
// them), and X input (the real keyboard and pointer) through xdotool.

// Each output group with the editor line it stands beside (the line whose number
// has the same top within 2 px), its text and whether it is an error group.
export const readGroups = `
  const lines = [...document.querySelectorAll('.monaco-editor .line-numbers')]
    .map((el) => ({ line: Number(el.textContent.trim()), top: el.getBoundingClientRect().top }))
    .filter((l) => l.line > 0)
  return [...document.querySelectorAll('.output .group')].map((group) => {
    const top = group.getBoundingClientRect().top
    const beside = lines.find((l) => Math.abs(l.top - top) <= 2)
    return {
      line: beside ? beside.line : null,
      text: group.textContent,
      err: group.classList.contains('err'),
    }
  })
`

/** The output groups once the welcome program's results all stand beside their lines. */
export function welcomeResults(app) {
  return app.waitFor('the welcome results', async () => {
    const groups = await app.execute(readGroups)
    return groups.length >= 4 && groups.every((group) => group.line !== null) ? groups : null
  })
}

// The editor's text as drawn, one logical line per line number: the editor wraps
// long lines, so a drawn line without a number of its own continues the one above.
// Monaco draws spaces as no-break spaces.
export const readCode = `
  const numbered = [...document.querySelectorAll('.monaco-editor .line-numbers')]
    .filter((el) => el.textContent.trim() !== '')
    .map((el) => Math.round(el.getBoundingClientRect().top))
  const lines = []
  for (const drawn of [...document.querySelectorAll('.monaco-editor .view-line')]
    .sort((a, b) => a.getBoundingClientRect().top - b.getBoundingClientRect().top)) {
    const top = Math.round(drawn.getBoundingClientRect().top)
    const text = drawn.textContent.replace(/\\u00a0/g, ' ')
    if (lines.length === 0 || numbered.some((t) => Math.abs(t - top) <= 2)) lines.push(text)
    else lines[lines.length - 1] += text
  }
  return lines.join('\\n')
`

/** The output groups (as `readGroups` gives them) once `check` holds for them. */
export function groupsWhen(app, what, check) {
  return app.waitFor(what, async () => {
    const groups = await app.execute(readGroups)
    return check(groups) ? groups : null
  })
}

/**
 * Opens the innermost closed level of the output group that shows `groupText`,
 * looking afresh each time (a later run may rebuild the output meanwhile), until
 * the output shows `wanted`; gives the output's text.
 */
export function openNested(app, groupText, wanted) {
  return app.waitFor('the deepest level', async () => {
    const text = await app.execute(`return document.querySelector('.output').textContent`)
    if (text.includes(wanted)) return text
    await app.execute(
      `const nested = [...document.querySelectorAll('.output .group')].find((g) => g.textContent.includes(arguments[0]))
       const closed = nested ? [...nested.querySelectorAll('.v-arrow:not(.open)')] : []
       closed.at(-1)?.click()`,
      groupText,
    )
    return null
  })
}

export const readErrorMarks = `
  return [...document.querySelectorAll('.monaco-editor .line-numbers.err-line')].map((el) => Number(el.textContent.trim()))
`

// The tab strip as drawn: each tab's title and marks, in order.
export const readTabs = `
  return [...document.querySelectorAll('[role=tablist] [role=tab]')].map((tab) => ({
    title: tab.querySelector('.name').textContent,
    active: tab.getAttribute('aria-selected') === 'true',
    running: Boolean(tab.querySelector('.mark')),
    dirty: Boolean(tab.querySelector('.dirty')),
  }))
`

/** Real key presses into the focused window: `keys` for named keys, `text` for typing. */
export async function press(app, ...keys) {
  await app.display.x('xdotool', ['key', '--clearmodifiers', ...keys])
}

export async function typeText(app, text) {
  await app.display.x('xdotool', ['type', '--delay', '15', text])
}

/** Waits for the editor, which loads after the window's first paint: the code shows as text until then. */
export async function editorShown(app) {
  await app.waitFor(
    'the editor',
    () => app.execute(`return document.querySelector('.monaco-editor .view-lines') !== null`),
    { timeout: 30000 },
  )
}

/** Gives the window the input focus and clicks into the editor's text. */
export async function focusEditor(app) {
  await editorShown(app)
  const window = await app.windowId()
  await app.display.x('xdotool', ['windowactivate', '--sync', window])
  const spot = await app.execute(`
    const rect = document.querySelector('.monaco-editor .view-lines').getBoundingClientRect()
    return { x: Math.round(rect.left + 40), y: Math.round(rect.top + 6) }
  `)
  await pointerRests(app, window, spot)
  // A stale tooltip's window may take a moment more to go.
  await app.waitFor('no popup over the window', async () => (await app.display.popups()).length === 0)
  const focused = () =>
    app.execute(`return document.hasFocus() && Boolean(document.activeElement?.closest('.monaco-editor'))`)
  // Keys sent before the page has seen the click can overtake it: the click would
  // then land after them, on a cursor or selection they moved. Right after the editor
  // first shows, a click it has seen can still leave the focus on the page's body: a
  // few seconds on, it is clicked again, too late to make a double click.
  await app.waitFor(
    'the editor to hold the focus',
    async () => {
      await pointerSeen(app, spot, () => app.display.x('xdotool', ['click', '1']))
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
    `document.querySelector('.monaco-editor textarea').focus()
     document.execCommand('insertText', false, arguments[0])`,
    code,
  )
  await app.waitFor('the code in the editor', async () => (await app.execute(readCode)) === code)
}

/** Presses the pointer at `from` and releases it at `to` (window coordinates), moving in steps. */
export async function drag(app, from, to, steps = 8) {
  const geometry = await app.geometry()
  const at = (point) => [String(geometry.x + point.x), String(geometry.y + point.y)]
  await pointerSeen(app, from, async () => {
    await app.display.x('xdotool', ['mousemove', ...at(from), 'mousedown', '1'])
    for (let step = 1; step <= steps; step++) {
      const point = { x: from.x + ((to.x - from.x) * step) / steps, y: from.y + ((to.y - from.y) * step) / steps }
      await app.display.x('xdotool', ['mousemove', ...at({ x: Math.round(point.x), y: Math.round(point.y) })])
    }
    // Hold still a moment as a hand would: the view may still be coalescing the last moves.
    await app.display.x('xdotool', ['sleep', '0.15', 'mouseup', '1'])
  })
}

/**
 * Moves the pointer to `at` (window coordinates) and waits until the page has seen it
 * there: until then, the tooltip of what the pointer rested on before can show with
 * the text it had, over the spot, and take the next click.
 */
async function pointerRests(app, window, at) {
  await app.execute(
    `const at = arguments[0]
     window.__pointerThere = false
     const move = (e) => {
       if (Math.abs(e.clientX - at.x) > 1 || Math.abs(e.clientY - at.y) > 1) return
       window.removeEventListener('pointermove', move, true)
       window.__pointerThere = true
     }
     window.addEventListener('pointermove', move, true)`,
    at,
  )
  // A move away first: a pointer already there would make no move to be seen.
  const to = (x) => ['mousemove', '--window', window, String(x), String(at.y)]
  await app.display.x('xdotool', [...to(at.x + 4), ...to(at.x)])
  await app.waitFor('the page to see the pointer there', () => app.execute('return window.__pointerThere'))
}

/**
 * Runs `act`, real pointer input that presses at `at` (window coordinates) and
 * releases, and waits until the page has seen that press released: X input reaches
 * the page a while after xdotool returns, later still on a busy machine. The mouse
 * events count as well as the pointer events: after a drag of the page's own, WebKit
 * takes the next press for a move with a button held, and sends no pointerdown.
 */
async function pointerSeen(app, at, act) {
  await app.execute(
    `
    const at = arguments[0]
    window.__pointerReleased = false
    const press = (e) => {
      if (Math.abs(e.clientX - at.x) > 1 || Math.abs(e.clientY - at.y) > 1) return
      for (const type of ['pointerdown', 'mousedown']) window.removeEventListener(type, press, true)
      const release = () => {
        window.__pointerReleased = true
        for (const type of ['pointerup', 'mouseup']) window.removeEventListener(type, release, true)
      }
      for (const type of ['pointerup', 'mouseup']) window.addEventListener(type, release, true)
    }
    for (const type of ['pointerdown', 'mousedown']) window.addEventListener(type, press, true)`,
    at,
  )
  await act()
  await app.waitFor('the page to see the pointer released', () => app.execute('return window.__pointerReleased'))
}

/** Clicks the middle of the `index`th element matching `selector` with the real pointer, once it shows. */
export async function clickOn(app, selector, index = 0) {
  const spot = await app.waitFor(`${selector} to show`, () =>
    app.execute(
      `const rect = document.querySelectorAll(arguments[0])[arguments[1]]?.getBoundingClientRect()
       return rect && rect.width > 0 ? { x: Math.round(rect.left + rect.width / 2), y: Math.round(rect.top + rect.height / 2) } : null`,
      selector,
      index,
    ),
  )
  await pointerRests(app, await app.windowId(), spot)
  await app.display.x('xdotool', ['click', '1'])
}

/**
 * Opens the main menu from the activity bar and chooses, with the pointer, the
 * row `row` of the group `group`: each a label, or a place counted from 0 (rows
 * without the separators).
 */
export async function chooseInMenu(app, group, row) {
  const place = async (buttons, which) =>
    typeof which === 'number'
      ? which
      : app.execute(
          `return [...document.querySelectorAll(arguments[0])].findIndex((b) => b.querySelector('.text')?.textContent === arguments[1])`,
          buttons,
          which,
        )
  const groups = '.wrap .menu:not(.sub) > button'
  await clickOn(app, 'nav .burger')
  await app.waitFor('the main menu', () => app.execute(`return Boolean(document.querySelector('.wrap'))`))
  const groupIndex = await place(groups, group)
  await clickOn(app, groups, groupIndex)
  const groupName = await app.execute(
    `return document.querySelectorAll(arguments[0])[arguments[1]].querySelector('.text').textContent`,
    groups,
    groupIndex,
  )
  await app.waitFor(`the rows of ${groupName}`, () =>
    app.execute(`return document.querySelector('.wrap .sub')?.getAttribute('aria-label') === arguments[0]`, groupName),
  )
  const index = await place('.wrap .sub > button', row)
  if (index < 0) throw new Error(`no row ${row} in ${groupName}`)
  await clickOn(app, '.wrap .sub > button', index)
}

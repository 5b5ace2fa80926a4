// Scripts run in the real window's page that read what a user sees: the editor's
// lines, the output groups beside them, the error marks and the tab strip. They find
// the page's parts by role, name, text or the data-testid the page marks them with;
// only the editor's own lines and line numbers are found by the classes the editor
// component draws them with, here and nowhere else.

// Each output group with the editor line it stands beside (the line whose number
// has the same top within 2 px), its text and whether it is an error group.
export const readGroups = `
  const lines = [...document.querySelectorAll('[role=code] .line-numbers')]
    .map((el) => ({ line: Number(el.textContent.trim()), top: el.getBoundingClientRect().top }))
    .filter((l) => l.line > 0)
  return [...document.querySelectorAll('[data-testid=output-group]')].map((group) => {
    const top = group.getBoundingClientRect().top
    const beside = lines.find((l) => Math.abs(l.top - top) <= 2)
    return {
      line: beside ? beside.line : null,
      text: group.textContent,
      err: group.hasAttribute('data-error'),
    }
  })
`

// An element's name, as a page script's function: its aria-label, else the text it
// shows without the shortcut (a kbd) beside it.
export const nameOf = `(element) =>
  element.getAttribute('aria-label') ??
  [...element.childNodes]
    .filter((node) => node.nodeName !== 'KBD')
    .map((node) => node.textContent)
    .join('')
    .trim()`

// The main menu as drawn, or null while it is closed: where it stands, the name of what
// holds the focus, the group whose rows show, and those rows (each its name, and whether
// its check mark shows).
export const readMenu = `
  const nameOf = ${nameOf}
  const groups = document.querySelector('[role=menu]:has(> [aria-haspopup=menu])')
  if (!groups) return null
  const shown = groups.querySelector('[aria-expanded=true]')
  const rows = shown && document.querySelector('[role=menu][aria-label="' + CSS.escape(nameOf(shown)) + '"]')
  const place = groups.getBoundingClientRect()
  return {
    left: Math.round(place.left),
    top: Math.round(place.top),
    focused: document.activeElement ? nameOf(document.activeElement) : null,
    group: shown ? nameOf(shown) : null,
    rows: [...(rows?.querySelectorAll('[role=menuitem]') ?? [])].map((row) => ({
      label: nameOf(row),
      on: Boolean(row.querySelector('[role=img]')),
    })),
  }`

/** The output groups (as `readGroups` gives them) once `check` holds for them. */
export function groupsWhen(app, what, check) {
  return app.waitFor(what, async () => {
    const groups = await app.execute(readGroups)
    return check(groups) ? groups : null
  })
}

/** The output groups once the welcome program's results all stand beside their lines. */
export function welcomeResults(app) {
  return groupsWhen(app, 'the welcome results', (groups) => groups.length >= 4 && groups.every((g) => g.line !== null))
}

// The editor's text as drawn, one logical line per line number: the editor wraps
// long lines, so a drawn line without a number of its own continues the one above.
// Monaco draws spaces as no-break spaces.
export const readCode = `
  const numbered = [...document.querySelectorAll('[role=code] .line-numbers')]
    .filter((el) => el.textContent.trim() !== '')
    .map((el) => Math.round(el.getBoundingClientRect().top))
  const lines = []
  for (const drawn of [...document.querySelectorAll('[role=code] .view-line')]
    .sort((a, b) => a.getBoundingClientRect().top - b.getBoundingClientRect().top)) {
    const top = Math.round(drawn.getBoundingClientRect().top)
    const text = drawn.textContent.replace(/\\u00a0/g, ' ')
    if (lines.length === 0 || numbered.some((t) => Math.abs(t - top) <= 2)) lines.push(text)
    else lines[lines.length - 1] += text
  }
  return lines.join('\\n')
`

/**
 * Opens the innermost closed level of the output group that shows `groupText`,
 * looking afresh each time (a later run may rebuild the output meanwhile), until
 * the output shows `wanted`; gives the output's text.
 */
export function openNested(app, groupText, wanted) {
  return app.waitFor('the deepest level', async () => {
    const text = await app.execute(outputText)
    if (text.includes(wanted)) return text
    await app.execute(
      `const nested = [...document.querySelectorAll('[data-testid=output-group]')].find((g) => g.textContent.includes(arguments[0]))
       const closed = nested ? [...nested.querySelectorAll('button[aria-expanded=false]')] : []
       closed.at(-1)?.click()`,
      groupText,
    )
    return null
  })
}

// How the editor shows its tab, as an expression: the cursor's place as the status bar
// gives it, whether text is selected, and the first line drawn.
export const editorView = `(() => {
  const numbers = [...document.querySelectorAll('[role=code] .line-numbers')]
    .map((number) => Number(number.textContent.trim()))
    .filter((number) => number > 0)
  return {
    position: document.querySelector('footer').textContent.match(/Ln \\d+, Col \\d+/)?.[0],
    selected: document.querySelector('[role=code] .selected-text') !== null,
    firstLine: Math.min(...numbers),
  }
})()`

/** The size of the editor's font, as drawn ('14px'). */
export const editorFontSize = `return getComputedStyle(document.querySelector('[role=code] .view-lines')).fontSize`

// The lines whose numbers carry the error mark.
export const readErrorMarks = `
  return [...document.querySelectorAll('[role=code] .line-numbers.err-line')].map((el) => Number(el.textContent.trim()))
`

// The splitter between the code and the output: where it stands (its middle, `spot`),
// the code's share of the panes there in percent, and whether the panes are stacked.
export const readSplit = `
  const panes = document.querySelector('[data-testid=panes]')
  const split = panes.querySelector(':scope > [role=separator]')
  const stacked = split.getAttribute('aria-orientation') === 'horizontal'
  const box = panes.getBoundingClientRect()
  const at = split.getBoundingClientRect()
  const spot = { x: at.left + at.width / 2, y: at.top + at.height / 2 }
  const share = stacked ? (spot.y - box.top) / box.height : (spot.x - box.left) / box.width
  return { spot: { x: Math.round(spot.x), y: Math.round(spot.y) }, share: share * 100, stacked }`

// The page's own not-responding banner: the alert that offers buttons.
export const stuckBanner = '[role=alert]:has(button)'

// A colour token of the page's style sheet as the page resolves it, as a page script's
// function of the token's name.
export const tokenColour = `(name) => {
  const probe = document.createElement('i')
  probe.style.color = 'var(' + name + ')'
  document.body.append(probe)
  const value = getComputedStyle(probe).color
  probe.remove()
  return value
}`

/** The output pane's whole text ('' before it shows). */
export const outputText = `return document.querySelector('[data-testid=output]')?.textContent ?? ''`

// The texts of the output's entries, each on its own.
export const readEntries = `return [...document.querySelectorAll('[data-testid=output-entry]')].map((entry) => entry.textContent)`

// The tab strip as drawn: each tab's title and marks, in order.
export const readTabs = `
  return [...document.querySelectorAll('header [role=tab]')].map((tab) => ({
    title: tab.textContent.trim(),
    active: tab.getAttribute('aria-selected') === 'true',
    running: Boolean(tab.querySelector('[role=img][aria-label=Running]')),
    dirty: Boolean(tab.querySelector('[role=img][aria-label="Unsaved changes"]')),
  }))
`

// Every text the page shows that does not show whole, as "text (why)": cut off by a box
// that hides what overflows it (with an ellipsis or without), or reaching out of the box
// that holds it. The users' own texts that are cut on purpose are left out: the names of
// the tab strip and of the snippets' list end in an ellipsis where they are long, and the
// editor scrolls a line too long for it. Text that a scrolling box holds out of view is
// not cut, nor text that is not drawn at all, or drawn wholly outside a box that hides
// it. Natural widths are fractional and boxes whole pixels, so a pixel of slack counts
// as fitting.
export const cutTexts = `
  const mine = 'header [role=tab], [role=option], [role=code]'
  const slack = 1
  const outside = (inner, outer, x, y) =>
    (x && (inner.left < outer.left - slack || inner.right > outer.right + slack)) ||
    (y && (inner.top < outer.top - slack || inner.bottom > outer.bottom + slack))
  // Where an element shows its content: inside its borders.
  const paddingBox = (element) => {
    const r = element.getBoundingClientRect(), s = getComputedStyle(element)
    const left = r.left + parseFloat(s.borderLeftWidth), top = r.top + parseFloat(s.borderTopWidth)
    return { left, top, right: left + element.clientWidth, bottom: top + element.clientHeight }
  }
  const hides = (overflow) => overflow === 'hidden' || overflow === 'clip'
  const scrolls = (overflow) => overflow === 'auto' || overflow === 'scroll'
  const cut = []
  const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT)
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    const text = node.data.trim()
    const element = node.parentElement
    if (!text || !element || element.closest(mine)) continue
    if (getComputedStyle(element).visibility !== 'visible') continue
    const range = document.createRange()
    range.selectNodeContents(node)
    const rects = [...range.getClientRects()].filter((r) => r.width > 0 && r.height > 0)
    if (rects.length === 0) continue
    const box = {
      left: Math.min(...rects.map((r) => r.left)),
      right: Math.max(...rects.map((r) => r.right)),
      top: Math.min(...rects.map((r) => r.top)),
      bottom: Math.max(...rects.map((r) => r.bottom)),
    }
    let holder = element
    while (getComputedStyle(holder).display === 'inline' && holder.parentElement) holder = holder.parentElement
    let why = outside(box, holder.getBoundingClientRect(), true, true) ? 'reaches out of its box' : null
    for (let around = element; !why && around !== document.documentElement; around = around.parentElement) {
      const style = getComputedStyle(around)
      if (style.textOverflow === 'ellipsis' && around.scrollWidth > around.clientWidth + slack) why = 'ends in an ellipsis'
      else if (scrolls(style.overflowX) || scrolls(style.overflowY)) break
      else if (outside(box, paddingBox(around), hides(style.overflowX), hides(style.overflowY))) {
        const shown = paddingBox(around)
        const partly = box.right > shown.left && box.left < shown.right && box.bottom > shown.top && box.top < shown.bottom
        if (!partly) break
        why = 'is clipped'
      }
    }
    if (why) cut.push(text + ' (' + why + ')')
  }
  return cut`

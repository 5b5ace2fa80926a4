// Scripts run in the real window's page that read what a user sees: the editor's
// lines, the output groups beside them, the error marks and the tab strip.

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

// Keys inside the open main menu: the arrows walk the focused column's enabled
// buttons with wrap-around, Right enters the current group's rows, Left goes
// back to the group, Escape closes.

export type MenuColumn = 'groups' | 'rows'

export interface MenuFocus {
  column: MenuColumn
  index: number
}

export interface MenuPlace {
  focus: MenuFocus
  /** Index of the group whose rows are shown. */
  group: number
  groupCount: number
  /** The shown rows' buttons in order, true where enabled (separators are not buttons). */
  rowsEnabled: readonly boolean[]
}

/** The next enabled index after `at` in the direction `step`, wrapping; null when none is enabled. */
export function nextEnabled(enabled: readonly boolean[], at: number, step: 1 | -1): number | null {
  const count = enabled.length
  for (let moved = 1; moved <= count; moved++) {
    const index = (((at + step * moved) % count) + count) % count
    if (enabled[index]) return index
  }
  return null
}

/** Where a key moves the focus, 'close' for Escape, or null when the key is not the menu's. */
export function menuKeyMove(key: string, place: MenuPlace): MenuFocus | 'close' | null {
  const { focus } = place
  const enabled = focus.column === 'groups' ? Array<boolean>(place.groupCount).fill(true) : place.rowsEnabled
  const along = (step: 1 | -1): MenuFocus | null => {
    const index = nextEnabled(enabled, focus.index, step)
    return index === null ? null : { column: focus.column, index }
  }
  switch (key) {
    case 'ArrowDown':
      return along(1)
    case 'ArrowUp':
      return along(-1)
    case 'ArrowRight': {
      if (focus.column !== 'groups') return null
      const index = place.rowsEnabled.indexOf(true)
      return index < 0 ? null : { column: 'rows', index }
    }
    case 'ArrowLeft':
      return { column: 'groups', index: place.group }
    case 'Escape':
      return 'close'
    default:
      return null
  }
}

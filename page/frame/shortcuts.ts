// The application's Ctrl (or Meta) chords. The slash chords test the physical
// key so that they work on any keyboard layout; every other chord tests the
// character the key produces.
import type { Command } from './commands'

/** The fields of a keydown event that decide a chord. */
export interface KeyChord {
  key: string
  code: string
  ctrlKey: boolean
  metaKey: boolean
  shiftKey: boolean
  altKey: boolean
}

/** What the chords ask of the editor. */
export interface ChordEditor {
  /** Vim is on: Ctrl+R then belongs to the editor while it has the focus. */
  vim: boolean
  textFocused(): boolean
}

const altChords: Record<string, Command> = { f: 'replace', t: 'closeOtherTabs' }

const shiftChords: Record<string, Command> = {
  f: 'formatCode',
  r: 'stop',
  k: 'clearResults',
  s: 'saveAs',
  t: 'reopenTab',
  '+': 'fontUp',
}

const plainChords: Record<string, Command> = {
  enter: 'run',
  r: 'run',
  '.': 'stop',
  l: 'clearResults',
  h: 'replace',
  t: 'newTab',
  n: 'newTab',
  w: 'closeTab',
  o: 'open',
  s: 'save',
  ',': 'preferences',
  j: 'showConsole',
  '=': 'fontUp',
  '+': 'fontUp',
  '-': 'fontDown',
  '0': 'fontReset',
}

/**
 * WebKitGTK reports Ctrl+Shift+Tab as key "Unidentified" (the X keysym is
 * ISO_Left_Tab), so that one is known by its physical key.
 */
function isTab(event: KeyChord): boolean {
  return event.key === 'Tab' || (event.key === 'Unidentified' && event.code === 'Tab')
}

function lookUp(table: Record<string, Command>, key: string): Command | null {
  return Object.hasOwn(table, key) ? table[key] : null
}

/** The command a chord held with Ctrl or Meta stands for, or null to leave the key alone. */
export function shortcutFor(event: KeyChord, editor: ChordEditor): Command | null {
  const key = event.key.toLowerCase()
  if (editor.vim && key === 'r' && !event.shiftKey && !event.altKey && editor.textFocused()) return null
  if (isTab(event)) return event.shiftKey ? 'previousTab' : 'nextTab'
  if (event.altKey) {
    if (event.code === 'Slash') return event.shiftKey ? 'magicComment' : 'blockComment'
    return lookUp(altChords, key)
  }
  return lookUp(event.shiftKey ? shiftChords : plainChords, key)
}

/** What the window's keyboard handler needs of the page. */
export interface ShortcutHost extends ChordEditor {
  inDesktopHost: boolean
  /** The session has loaded. */
  ready(): boolean
  /** An in-page dialog or a panel is open: chords are swallowed. */
  busy(): boolean
  toggleFullscreen(): void
  /** Closes the main menu and runs the command. */
  perform(command: Command): void
}

/** The fields of a keydown event the handler reads and acts on. */
export interface ShortcutEvent extends KeyChord {
  repeat: boolean
  preventDefault(): void
  stopPropagation(): void
}

/**
 * The window's capture-phase keydown handler: F11 toggles full screen in the
 * desktop host at any time; a chord with a command is consumed, and runs only
 * while no dialog or panel is open.
 */
export function handleShortcutKey(event: ShortcutEvent, host: ShortcutHost): void {
  if (event.key === 'F11') {
    if (!host.inDesktopHost) return
    event.preventDefault()
    if (!event.repeat) host.toggleFullscreen()
    return
  }
  if (!(event.ctrlKey || event.metaKey) || !host.ready()) return
  const command = shortcutFor(event, host)
  if (command === null) return
  event.preventDefault()
  event.stopPropagation()
  if (!host.busy()) host.perform(command)
}

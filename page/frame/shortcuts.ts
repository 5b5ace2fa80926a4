// The application's Ctrl (or Meta) chords, in one table that the window's
// keyboard handler acts on and the main menu shows. The slash chords test the
// physical key so that they work on any keyboard layout; every other chord
// tests the character the key produces.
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

/** The menu rows whose chords the editor's own key bindings carry out: the handler leaves these keys alone. */
export type EditorChord = 'undo' | 'redo' | 'cut' | 'copy' | 'paste' | 'selectAll' | 'find' | 'toggleComment'

/** The full-screen key, taken at any time and outside the Ctrl chords. */
export const fullscreenKey = 'F11'

/**
 * Every chord as the menu writes it, and what it stands for. A command's first
 * row is the chord its menu row shows; the handler takes every row but the
 * editor's own, and the first row that fits an event wins. An Alt chord fits
 * whether Shift is held or not, so a row with Alt and Shift comes before its
 * twin with Alt alone; a Tab chord fits with or without Alt.
 */
const chordTable: readonly (readonly [chord: string, does: Command | EditorChord])[] = [
  ['Ctrl+T', 'newTab'],
  ['Ctrl+N', 'newTab'],
  ['Ctrl+Shift+T', 'reopenTab'],
  ['Ctrl+O', 'open'],
  ['Ctrl+S', 'save'],
  ['Ctrl+Shift+S', 'saveAs'],
  ['Ctrl+W', 'closeTab'],
  ['Ctrl+Alt+T', 'closeOtherTabs'],
  ['Ctrl+Tab', 'nextTab'],
  ['Ctrl+Shift+Tab', 'previousTab'],
  ['Ctrl+,', 'preferences'],
  ['Ctrl+Z', 'undo'],
  ['Ctrl+Shift+Z', 'redo'],
  ['Ctrl+X', 'cut'],
  ['Ctrl+C', 'copy'],
  ['Ctrl+V', 'paste'],
  ['Ctrl+A', 'selectAll'],
  ['Ctrl+F', 'find'],
  ['Ctrl+H', 'replace'],
  ['Ctrl+Alt+F', 'replace'],
  ['Ctrl+Enter', 'run'],
  ['Ctrl+R', 'run'],
  ['Ctrl+.', 'stop'],
  ['Ctrl+Shift+R', 'stop'],
  ['Ctrl+L', 'clearResults'],
  ['Ctrl+Shift+K', 'clearResults'],
  ['Ctrl+Shift+F', 'formatCode'],
  ['Ctrl+/', 'toggleComment'],
  ['Ctrl+Alt+Shift+/', 'magicComment'],
  ['Ctrl+Alt+/', 'blockComment'],
  ['Ctrl+J', 'showConsole'],
  ['Ctrl++', 'fontUp'],
  ['Ctrl+=', 'fontUp'],
  ['Ctrl+Shift++', 'fontUp'],
  ['Ctrl+-', 'fontDown'],
  ['Ctrl+0', 'fontReset'],
  [fullscreenKey, 'fullscreen'],
]

const editorChords: ReadonlySet<string> = new Set<EditorChord>([
  'undo',
  'redo',
  'cut',
  'copy',
  'paste',
  'selectAll',
  'find',
  'toggleComment',
])

/** A chord of the handler: its modifiers besides Ctrl or Meta, and its key in lower case. */
interface Binding {
  alt: boolean
  shift: boolean
  key: string
  command: Command
}

/** "Ctrl+Alt+Shift+/" as its modifiers and its key; the key may itself be "+". */
function bindingOf(chord: string, command: Command): Binding {
  const [, modifiers, key] = /^Ctrl((?:\+Alt|\+Shift)*)\+(.+)$/.exec(chord)!
  return { alt: modifiers.includes('+Alt'), shift: modifiers.includes('+Shift'), key: key.toLowerCase(), command }
}

const bindings: readonly Binding[] = chordTable.flatMap(([chord, does]) =>
  chord.startsWith('Ctrl+') && !editorChords.has(does) ? [bindingOf(chord, does as Command)] : [],
)

/** The chord the menu shows for a command or an editor row, if it has one. */
export function chordText(does: Command | EditorChord): string | undefined {
  return chordTable.find(([, candidate]) => candidate === does)?.[0]
}

/**
 * WebKitGTK reports Ctrl+Shift+Tab as key "Unidentified" (the X keysym is
 * ISO_Left_Tab), so that one is known by its physical key.
 */
function isTab(event: KeyChord): boolean {
  return event.key === 'Tab' || (event.key === 'Unidentified' && event.code === 'Tab')
}

function fits(binding: Binding, event: KeyChord): boolean {
  if (binding.key === 'tab') return isTab(event) && binding.shift === event.shiftKey
  if (binding.alt !== event.altKey || (binding.shift && !event.shiftKey)) return false
  if (!binding.alt && binding.shift !== event.shiftKey) return false
  return binding.key === '/' ? event.code === 'Slash' : binding.key === event.key.toLowerCase()
}

/** The command a chord held with Ctrl or Meta stands for, or null to leave the key alone. */
export function shortcutFor(event: KeyChord, editor: ChordEditor): Command | null {
  const key = event.key.toLowerCase()
  if (editor.vim && key === 'r' && !event.shiftKey && !event.altKey && editor.textFocused()) return null
  return bindings.find((binding) => fits(binding, event))?.command ?? null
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
  if (event.key === fullscreenKey) {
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

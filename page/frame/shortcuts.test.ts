import { describe, expect, it, vi } from 'vitest'
import { handleShortcutKey, shortcutFor, type KeyChord, type ShortcutHost } from './shortcuts'

/** A chord from its modifiers ("ctrl+shift") and the key text it produces. */
function chord(modifiers: string, key: string, code = ''): KeyChord {
  const held = new Set(modifiers.split('+'))
  return {
    key,
    code,
    ctrlKey: held.has('ctrl'),
    metaKey: held.has('meta'),
    shiftKey: held.has('shift'),
    altKey: held.has('alt'),
  }
}

const noVim = { vim: false, textFocused: () => true }

describe('shortcutFor', () => {
  it.each([
    // Tabs, with or without Alt.
    ['ctrl', 'Tab', '', 'nextTab'],
    ['ctrl+shift', 'Tab', '', 'previousTab'],
    ['ctrl+alt', 'Tab', '', 'nextTab'],
    ['ctrl+alt+shift', 'Tab', '', 'previousTab'],
    ['ctrl+shift', 'Unidentified', 'Tab', 'previousTab'],
    ['ctrl', 'Unidentified', 'KeyQ', null],
    // Alt, with or without Shift: the slash chords go by the physical key.
    ['ctrl+alt', '/', 'Slash', 'blockComment'],
    ['ctrl+alt+shift', '?', 'Slash', 'magicComment'],
    ['ctrl+alt', ':', 'Slash', 'blockComment'],
    ['ctrl+alt', 'f', 'KeyF', 'replace'],
    ['ctrl+alt+shift', 'F', 'KeyF', 'replace'],
    ['ctrl+alt', 't', 'KeyT', 'closeOtherTabs'],
    ['ctrl+alt', 'r', 'KeyR', null],
    ['ctrl+alt', '/', 'NumpadDivide', null],
    // Shift without Alt.
    ['ctrl+shift', 'F', 'KeyF', 'formatCode'],
    ['ctrl+shift', 'R', 'KeyR', 'stop'],
    ['ctrl+shift', 'K', 'KeyK', 'clearResults'],
    ['ctrl+shift', 'S', 'KeyS', 'saveAs'],
    ['ctrl+shift', 'T', 'KeyT', 'reopenTab'],
    ['ctrl+shift', '+', 'Equal', 'fontUp'],
    ['ctrl+shift', 'W', 'KeyW', null],
    ['ctrl+shift', '?', 'Slash', null],
    ['ctrl+shift', 'Z', 'KeyZ', null],
    // Neither.
    ['ctrl', 'Enter', 'Enter', 'run'],
    ['ctrl', 'r', 'KeyR', 'run'],
    ['ctrl', '.', 'Period', 'stop'],
    ['ctrl', 'l', 'KeyL', 'clearResults'],
    ['ctrl', 'h', 'KeyH', 'replace'],
    ['ctrl', 't', 'KeyT', 'newTab'],
    ['ctrl', 'n', 'KeyN', 'newTab'],
    ['ctrl', 'w', 'KeyW', 'closeTab'],
    ['ctrl', 'o', 'KeyO', 'open'],
    ['ctrl', 's', 'KeyS', 'save'],
    ['ctrl', ',', 'Comma', 'preferences'],
    ['ctrl', 'j', 'KeyJ', 'showConsole'],
    ['ctrl', '=', 'Equal', 'fontUp'],
    ['ctrl', '+', 'NumpadAdd', 'fontUp'],
    ['ctrl', '-', 'Minus', 'fontDown'],
    ['ctrl', '0', 'Digit0', 'fontReset'],
    ['meta', 's', 'KeyS', 'save'],
    // What the editor or the focused element keeps.
    ['ctrl', 'z', 'KeyZ', null],
    ['ctrl', 'c', 'KeyC', null],
    ['ctrl', 'v', 'KeyV', null],
    ['ctrl', 'a', 'KeyA', null],
    ['ctrl', 'f', 'KeyF', null],
    ['ctrl', '/', 'Slash', null],
    ['ctrl', 'constructor', '', null],
    // The character decides, not the key's place: "s" on another layout.
    ['ctrl', 's', 'KeyO', 'save'],
    ['ctrl', 'S', 'KeyS', 'save'],
  ])('%s with %s (%s) gives %s', (modifiers, key, code, command) => {
    expect(shortcutFor(chord(modifiers, key, code), noVim)).toBe(command)
  })

  it.each([
    { modifiers: 'ctrl', focused: true, command: null },
    { modifiers: 'ctrl', focused: false, command: 'run' },
    { modifiers: 'ctrl+shift', focused: true, command: 'stop' },
    { modifiers: 'ctrl+alt', focused: true, command: null },
  ])('with Vim on, $modifiers+R with the editor focused $focused gives $command', ({ modifiers, focused, command }) => {
    const textFocused = vi.fn(() => focused)
    expect(shortcutFor(chord(modifiers, 'r', 'KeyR'), { vim: true, textFocused })).toBe(command)
  })

  it('leaves Ctrl+R to running while Vim is off, whatever has the focus', () => {
    expect(shortcutFor(chord('ctrl', 'r', 'KeyR'), { vim: false, textFocused: () => true })).toBe('run')
  })
})

describe('handleShortcutKey', () => {
  function keyEvent(modifiers: string, key: string, code = '', repeat = false) {
    return { ...chord(modifiers, key, code), repeat, preventDefault: vi.fn(), stopPropagation: vi.fn() }
  }

  function host(overrides: Partial<ShortcutHost> = {}): ShortcutHost {
    return {
      vim: false,
      textFocused: () => false,
      inDesktopHost: true,
      ready: () => true,
      busy: () => false,
      toggleFullscreen: vi.fn(),
      perform: vi.fn(),
      ...overrides,
    }
  }

  it('consumes a chord with a command and performs it', () => {
    const event = keyEvent('ctrl', 'Enter', 'Enter')
    const app = host()
    handleShortcutKey(event, app)
    expect(event.preventDefault).toHaveBeenCalled()
    expect(event.stopPropagation).toHaveBeenCalled()
    expect(app.perform).toHaveBeenCalledWith('run')
  })

  it('swallows a chord while a dialog or panel is open', () => {
    const event = keyEvent('ctrl', 'w', 'KeyW')
    const app = host({ busy: () => true })
    handleShortcutKey(event, app)
    expect(event.preventDefault).toHaveBeenCalled()
    expect(event.stopPropagation).toHaveBeenCalled()
    expect(app.perform).not.toHaveBeenCalled()
  })

  it.each([
    { what: 'before the session has loaded', event: keyEvent('ctrl', 's', 'KeyS'), app: { ready: () => false } },
    { what: 'without Ctrl or Meta', event: keyEvent('alt', 's', 'KeyS'), app: {} },
    { what: 'a chord with no command', event: keyEvent('ctrl', 'c', 'KeyC'), app: {} },
  ])('leaves the key alone $what', ({ event, app: overrides }) => {
    const app = host(overrides)
    handleShortcutKey(event, app)
    expect(event.preventDefault).not.toHaveBeenCalled()
    expect(event.stopPropagation).not.toHaveBeenCalled()
    expect(app.perform).not.toHaveBeenCalled()
  })

  it('toggles full screen on F11 in the desktop host at any time, but not on a repeat', () => {
    const app = host({ ready: () => false, busy: () => true })
    const press = keyEvent('', 'F11', 'F11')
    handleShortcutKey(press, app)
    const repeat = keyEvent('', 'F11', 'F11', true)
    handleShortcutKey(repeat, app)
    expect(app.toggleFullscreen).toHaveBeenCalledTimes(1)
    expect(press.preventDefault).toHaveBeenCalled()
    expect(repeat.preventDefault).toHaveBeenCalled()
    expect(app.perform).not.toHaveBeenCalled()
  })

  it('leaves F11 to the browser outside the desktop host', () => {
    const app = host({ inDesktopHost: false })
    const press = keyEvent('', 'F11', 'F11')
    handleShortcutKey(press, app)
    expect(press.preventDefault).not.toHaveBeenCalled()
    expect(app.toggleFullscreen).not.toHaveBeenCalled()
  })
})

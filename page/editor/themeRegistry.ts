import type { ThemeDefinition } from './themes'

/** What the editor core offers for themes. */
export interface ThemeRegistry {
  defineTheme(name: string, definition: ThemeDefinition): void
  setTheme(name: string): void
}

/**
 * The editor's themes, taken before the editor core has loaded: the window
 * takes its colours at once, and the theme chosen last waits for the editor,
 * which loads after the window's first paint.
 */
export class DeferredThemeRegistry implements ThemeRegistry {
  #registry: ThemeRegistry | null = null
  #definitions = new Map<string, ThemeDefinition>()
  #current: string | null = null

  defineTheme(name: string, definition: ThemeDefinition): void {
    if (this.#registry) this.#registry.defineTheme(name, definition)
    else this.#definitions.set(name, definition)
  }

  setTheme(name: string): void {
    if (this.#registry) this.#registry.setTheme(name)
    else this.#current = name
  }

  /** The editor core has loaded: it takes the theme chosen last, and every later one. */
  connect(registry: ThemeRegistry): void {
    this.#registry = registry
    const definition = this.#current === null ? undefined : this.#definitions.get(this.#current)
    if (this.#current !== null && definition) {
      registry.defineTheme(this.#current, definition)
      registry.setTheme(this.#current)
    }
    this.#definitions.clear()
  }
}

/** The page's one editor theme registry. */
export const editorThemes = new DeferredThemeRegistry()

import { builtinThemes, chromeProperties, pimzelDarkTheme, type ThemeDefinition } from './themes'
import { editorThemeName, isLight, themeProperties } from './themeProperties'
import { themeLoaders } from './themeLoaders'
import { editorThemes, type ThemeRegistry } from './themeRegistry'

/** What applying a theme writes: the editor's theme registry and the document's root element. */
export interface ThemeTarget extends ThemeRegistry {
  root: HTMLElement
}

async function resolveDefinition(id: string): Promise<ThemeDefinition> {
  const loader = Object.hasOwn(themeLoaders, id) ? themeLoaders[id] : undefined
  if (loader) return loader()
  // Unknown ids still wait one turn, like a load, so the order of calls is kept.
  await Promise.resolve()
  return pimzelDarkTheme
}

/**
 * Makes `id` the theme of the editor and the window. Built-in themes apply at once;
 * others wait for their module, and apply only when `stillCurrent()` still holds.
 */
export async function applyThemeTo(
  target: ThemeTarget,
  id: string,
  prefersDark: boolean,
  stillCurrent: () => boolean,
): Promise<void> {
  const themeId = id === 'system' ? (prefersDark ? 'vantro-dark' : 'vantro-light') : id
  const definition = Object.hasOwn(builtinThemes, themeId) ? builtinThemes[themeId] : await resolveDefinition(themeId)
  if (!stillCurrent()) return
  const name = editorThemeName(themeId)
  target.defineTheme(name, definition)
  target.setTheme(name)
  const style = target.root.style
  for (const property of chromeProperties) style.removeProperty(property)
  const properties = { ...themeProperties(definition), ...definition.ui }
  for (const [property, value] of Object.entries(properties)) style.setProperty(property, value)
  style.colorScheme = isLight(definition) ? 'light' : 'dark'
}

/**
 * Makes `id` the theme of the editor and the window; `stillCurrent()` tells a
 * call that finishes loading late whether it is still wanted. The window's
 * colours need no editor: the editor takes the theme when it has loaded.
 */
export function applyTheme(id: string, prefersDark: boolean, stillCurrent: () => boolean): Promise<void> {
  const target = {
    defineTheme: (name: string, definition: ThemeDefinition) => editorThemes.defineTheme(name, definition),
    setTheme: (name: string) => editorThemes.setTheme(name),
    root: document.documentElement,
  }
  return applyThemeTo(target, id, prefersDark, stillCurrent)
}

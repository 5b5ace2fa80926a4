import type { ThemeDefinition } from './themes'

type Loaded = { default: unknown }
const definition = (module: Loaded) => module.default as ThemeDefinition

/**
 * The package's editor themes, each its own chunk loaded when first chosen. The
 * names are the theme files' base names and double as theme ids.
 */
export const themeLoaders: Record<string, () => Promise<ThemeDefinition>> = {
  Blackboard: () => import('monaco-themes/themes/Blackboard.json').then(definition),
  Cobalt2: () => import('monaco-themes/themes/Cobalt2.json').then(definition),
  Dracula: () => import('monaco-themes/themes/Dracula.json').then(definition),
  'GitHub Dark': () => import('monaco-themes/themes/GitHub Dark.json').then(definition),
  'GitHub Light': () => import('monaco-themes/themes/GitHub Light.json').then(definition),
  Monokai: () => import('monaco-themes/themes/Monokai.json').then(definition),
  'Night Owl': () => import('monaco-themes/themes/Night Owl.json').then(definition),
  Nord: () => import('monaco-themes/themes/Nord.json').then(definition),
  'Oceanic Next': () => import('monaco-themes/themes/Oceanic Next.json').then(definition),
  'Solarized-dark': () => import('monaco-themes/themes/Solarized-dark.json').then(definition),
  'Solarized-light': () => import('monaco-themes/themes/Solarized-light.json').then(definition),
  'Tomorrow-Night-Bright': () => import('monaco-themes/themes/Tomorrow-Night-Bright.json').then(definition),
  Twilight: () => import('monaco-themes/themes/Twilight.json').then(definition),
}

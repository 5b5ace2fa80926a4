// The document follows the theme and the interface language of the settings,
// and the host's own widgets follow both: they speak the interface language and
// wear the theme, in the page's font.
import { MediaQuery } from 'svelte/reactivity'
import { applyTheme } from '../editor/applyTheme'
import { desktopHost } from '../shell/host'
import { languageTag, saveLanguage, translate } from '../shell/i18n.svelte'
import { settings } from '../shell/settings.svelte'
import type { Workspace } from '../workspace/workspace.svelte'
import { documentColours, documentFont, hostLook, tellHostLook } from './hostLook'

/**
 * Applies the chosen theme, or the system's light or dark one, and names the document's
 * language, keeping it for the next start once the session has loaded; call while the
 * root layout is set up. The host is told the look once a theme is applied and again
 * whenever the theme or the language changes, not at every change of the workspace.
 */
export function followAppearance(workspace: Workspace): void {
  const systemDark = new MediaQuery('prefers-color-scheme: dark')
  let themesApplied = $state(0)
  $effect(() => {
    const theme = settings.theme
    const dark = systemDark.current
    const current = () => settings.theme === theme && systemDark.current === dark
    // A theme that fails to load leaves the colours in place, which the host is told all the same.
    void applyTheme(theme, dark, current).finally(() => {
      if (current()) themesApplied++
    })
  })
  $effect(() => {
    document.documentElement.lang = languageTag()
  })
  $effect(() => {
    if (workspace.ready) saveLanguage()
  })
  $effect(() => {
    if (themesApplied) tellHostLook(desktopHost, () => hostLook(translate, documentColours, documentFont()))
  })
}

// The document follows the theme and the interface language of the settings,
// and the host's own widgets follow both: they speak the interface language and
// wear the theme, in the page's font.
import { MediaQuery } from 'svelte/reactivity'
import { applyTheme } from '../editor/applyTheme'
import { desktopHost } from '../shell/host'
import { languageTag, saveLanguage, translate } from '../shell/i18n.svelte'
import { settings } from '../shell/settings.svelte'
import type { Workspace } from '../workspace/workspace.svelte'
import { documentColour, documentFont, hostLook, tellHostLook } from './hostLook'

const tellBanner = () => tellHostLook(desktopHost, () => hostLook(translate, documentColour, documentFont()))

/** Applies the chosen theme, or the system's light or dark one; call while the root layout is set up. */
export function followTheme(): void {
  const systemDark = new MediaQuery('prefers-color-scheme: dark')
  $effect(() => {
    const theme = settings.theme
    const dark = systemDark.current
    void applyTheme(theme, dark, () => settings.theme === theme && systemDark.current === dark).then(tellBanner)
  })
}

/** Names the document's language and keeps it for the next start once the session has loaded. */
export function followLanguage(workspace: Workspace): void {
  $effect(() => {
    document.documentElement.lang = languageTag()
    tellBanner()
    if (workspace.ready) saveLanguage()
  })
}

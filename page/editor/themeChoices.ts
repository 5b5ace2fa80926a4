import { translate } from '../shell/i18n.svelte'
import { themeLoaders } from './themeLoaders'

export interface ThemeChoice {
  id: string
  label(): string
}

export const appThemeChoices: ThemeChoice[] = [
  { id: 'vantro-dark', label: () => translate('themeDark') },
  { id: 'vantro-light', label: () => translate('themeLight') },
  { id: 'system', label: () => translate('followSystem') },
]

export const editorThemeChoices: ThemeChoice[] = [
  { id: 'pimzel-dark', label: () => 'Tessik Dark' },
  ...Object.keys(themeLoaders).map((name) => ({ id: name, label: () => name.replaceAll('-', ' ') })),
  { id: 'vs-dark', label: () => 'VS Dark' },
  { id: 'vs', label: () => 'VS Light' },
]

// The order in which the page comes up: the editor's texts first, then the
// application module with its root component.

import type { Component } from 'svelte'
import type { LanguageId } from './language'

export interface StartSteps {
  loadEditorTexts: (language: LanguageId) => Promise<void>
  loadRoot: () => Promise<Component>
  mountRoot: (root: Component) => void
}

export async function start(language: LanguageId, steps: StartSteps): Promise<void> {
  try {
    await steps.loadEditorTexts(language)
  } catch {
    // The editor then keeps its built-in English texts; the page starts anyway.
  }
  steps.mountRoot(await steps.loadRoot())
}

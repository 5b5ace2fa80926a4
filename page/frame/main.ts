// The page's first module. It makes the engine client first (its subscription
// starts now, before anything can send); the reporter listens before the
// interface exists, so start-up failures reach the engine's log too. The root
// is mounted with the page's one model in its context.

import { mount } from 'svelte'
import { startupLanguage } from '../shell/i18n.svelte'
import { engineClient } from '../shell/engine'
import { createReporter, installReporter } from '../shell/reporter'
import { loadEditorTexts } from './editorTexts'
import { start } from '../shell/startup'
import { createPageModel } from './pageModel'
import { pageContext } from '../workspace/context'

const engine = engineClient()

installReporter(
  window,
  createReporter((text) => engine.callKernel('report', { text })),
)

// Whole-program tests drive the window through WebDriver and reach the engine
// client here; an ordinary start is never automated, so it exposes nothing.
if (navigator.webdriver) {
  Object.assign(window, {
    tessikShell: Object.freeze({ inDesktopHost: engine.inDesktopHost, callKernel: engine.callKernel }),
  })
}

void start(startupLanguage, {
  loadEditorTexts,
  loadRoot: async () => (await import('./App.svelte')).default,
  mountRoot: (root) =>
    mount(root, { target: document.getElementById('app')!, context: pageContext(createPageModel(engine)) }),
})

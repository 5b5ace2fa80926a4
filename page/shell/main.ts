// The page's first module. It makes the engine client first (its subscription
// starts now, before anything can send); the reporter listens before the
// interface exists, so start-up failures reach the engine's log too. The root
// is mounted with the page's one model in its context.

import { mount } from 'svelte'
import { startupLanguage } from './i18n.svelte.ts'
import { engineClient } from './engine.ts'
import { createReporter, installReporter } from './reporter.ts'
import { loadEditorTexts } from './editor-texts.ts'
import { start } from './startup.ts'
import { createPageModel } from '../frame/pageModel.ts'
import { pageContext } from '../workspace/context.ts'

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
  loadRoot: async () => (await import('../frame/App.svelte')).default,
  mountRoot: (root) =>
    mount(root, { target: document.getElementById('app')!, context: pageContext(createPageModel(engine)) }),
})

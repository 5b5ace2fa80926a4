// The page's first module. Importing the shell sets up the catalogue, the
// settings, the dialog queue and the engine client (whose subscription starts
// now, before anything can send); the reporter listens before the interface
// exists, so start-up failures reach the engine's log too.

import { mount } from 'svelte'
import { startupLanguage } from './i18n.svelte.ts'
import { callKernel, inDesktopHost } from './engine.ts'
import { createReporter, installReporter } from './reporter.ts'
import { loadEditorTexts } from './editor-texts.ts'
import { start } from './startup.ts'

installReporter(
  window,
  createReporter((text) => callKernel('report', { text })),
)

// Whole-program tests drive the window through WebDriver and reach the engine
// client here; an ordinary start is never automated, so it exposes nothing.
if (navigator.webdriver) Object.assign(window, { tessikShell: Object.freeze({ inDesktopHost, callKernel }) })

void start(startupLanguage, {
  loadEditorTexts,
  loadRoot: async () => (await import('../frame/App.svelte')).default,
  mountRoot: (root) => mount(root, { target: document.getElementById('app')! }),
})

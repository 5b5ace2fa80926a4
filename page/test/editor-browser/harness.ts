// Starts the editor the way the page does: the host object first, then the
// editor texts of the start language, and only then the editor code.
import { createFakeHost } from './fakeHost'

globalThis.tessikHost = createFakeHost()
const { startupLanguage } = await import('../../shell/i18n.svelte')
const { editorMessageLoaders } = await import('../../editor/messageLoaders')
await editorMessageLoaders[startupLanguage]?.()
const { mountHarness } = await import('./mountHarness')
mountHarness(document.getElementById('app')!)

// Starts the editor the way the page does: the host object first, then the
// editor texts of the start language, and only then the editor code.
import { createFakeHost } from './fakeHost.ts'

globalThis.tessikHost = createFakeHost()
const { startupLanguage } = await import('../../shell/i18n.svelte.ts')
const { editorMessageLoaders } = await import('../../editor/messageLoaders.ts')
await editorMessageLoaders[startupLanguage]?.()
const { mountHarness } = await import('./mountHarness.ts')
mountHarness(document.getElementById('app')!)

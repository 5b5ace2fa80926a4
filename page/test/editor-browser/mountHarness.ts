import { mount } from 'svelte'
import Harness from './Harness.svelte'
import { settings } from '../../shell/settings.svelte.ts'
import { dialogQueue } from '../../shell/dialogs.svelte.ts'
import { engineClient } from '../../shell/engine.ts'
import { createPageModel } from '../../frame/pageModel.ts'
import { pageContext } from '../../workspace/context.ts'
import { monaco } from '../../editor/editorCore.ts'
import { fixturePackage } from './fakeHost.ts'

export function mountHarness(target: HTMLElement): void {
  settings.autoRun = false
  const model = createPageModel(engineClient())
  model.packageStore.list = [{ name: fixturePackage.name, version: fixturePackage.version }]
  const harness = mount(Harness, { target, context: pageContext(model) })
  Object.assign(globalThis, { harness, settings, monaco, dialogQueue })
}

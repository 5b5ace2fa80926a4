import { mount } from 'svelte'
import Harness from './Harness.svelte'
import { settings } from '../../shell/settings.svelte'
import { dialogQueue } from '../../shell/dialogs.svelte'
import { engineClient } from '../../shell/engine'
import { createPageModel } from '../../frame/pageModel'
import { pageContext } from '../../workspace/context'
import { monaco } from '../../editor/editorCore'
import { fixturePackage } from './fakeHost'

export function mountHarness(target: HTMLElement): void {
  settings.autoRun = false
  const model = createPageModel(engineClient())
  model.packageStore.list = [{ name: fixturePackage.name, version: fixturePackage.version }]
  const harness = mount(Harness, { target, context: pageContext(model) })
  Object.assign(globalThis, { harness, settings, monaco, dialogQueue })
}

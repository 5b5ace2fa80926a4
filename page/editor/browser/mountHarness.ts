import { mount } from 'svelte'
import Harness from './Harness.svelte'
import { settings } from '../../shell/settings.svelte.ts'
import { packageStore } from '../../workspace/packages.svelte.ts'
import { monaco } from '../editorCore.ts'
import { fixturePackage } from './fakeHost.ts'

export function mountHarness(target: HTMLElement): void {
  settings.autoRun = false
  packageStore.list = [{ name: fixturePackage.name, version: fixturePackage.version }]
  const harness = mount(Harness, { target })
  Object.assign(globalThis, { harness, settings, monaco })
}

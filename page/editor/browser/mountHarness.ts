import { mount } from 'svelte'
import Harness from './Harness.svelte'
import { settings } from '../../shell/settings.svelte.ts'
import { workspaceLinks } from '../workspaceLinks.ts'
import { monaco } from '../editorCore.ts'
import { fixturePackage } from './fakeHost.ts'

export function mountHarness(target: HTMLElement): void {
  settings.autoRun = false
  workspaceLinks.installedVersion = (name) => (name === fixturePackage.name ? fixturePackage.version : null)
  const harness = mount(Harness, { target })
  Object.assign(globalThis, { harness, settings, monaco })
}

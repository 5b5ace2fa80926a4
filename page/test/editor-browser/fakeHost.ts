import type { HostBridge } from '../../shell/host'

/** Declarations of a package that the fake engine reports as installed. */
export const fixturePackage = {
  name: 'fixture-pkg',
  version: '1.0.0',
  files: [
    {
      filePath: 'file:///node_modules/fixture-pkg/index.d.ts',
      content: 'export declare function fixtureGreeting(name: string): string;\n',
    },
  ],
}

/**
 * A desktop host whose engine answers the typings request for the fixture
 * package and ignores every other line.
 */
export function createFakeHost(): HostBridge {
  let deliver: (line: string) => void = () => {}
  return {
    async invoke(command, args) {
      if (command !== 'kernel_send') throw new Error(`unexpected command ${command}`)
      const message = JSON.parse((args as { line: string }).line)
      if (message.op !== 'rpc' || message.method !== 'packageTypes') return null
      const result = message.params.name === fixturePackage.name ? fixturePackage.files : []
      setTimeout(() => deliver(JSON.stringify({ ev: 'rpc', ref: message.ref, result })))
      return null
    },
    async listen(_event, handler) {
      deliver = handler as (line: string) => void
      return () => {}
    },
  }
}

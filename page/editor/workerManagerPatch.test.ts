import { describe, expect, it } from 'vitest'
import { TypeService, type TypeFile } from './typeService'
import { waitBeforeWorker } from './workerManagerPatch'

const nodeFile: TypeFile = { filePath: 'file:///node_modules/@types/node/index.d.ts', content: '' }

describe('waitBeforeWorker', () => {
  it('makes the worker only once the Node.js typings are among the libraries', async () => {
    let extraLibs: TypeFile[] = []
    const seen: { self: unknown; resources: unknown[]; libs: string[] }[] = []
    // Stands in for the package's keeper, which makes the worker with the libraries of the moment.
    class Manager {
      async getLanguageServiceWorker(...resources: unknown[]) {
        seen.push({ self: this, resources, libs: extraLibs.map((f) => f.filePath) })
        return 'worker'
      }
    }
    const service = new TypeService({
      defaults: { setLibs() {}, setDiagnostics() {}, setExtraLibs: (libs) => (extraLibs = libs) },
      packageTypes: async () => [],
      loadNodeTypes: async () => [nodeFile],
    })
    waitBeforeWorker(Manager.prototype, () => service.nodeTypesReady())
    const manager = new Manager()
    const answers = await Promise.all([
      manager.getLanguageServiceWorker('a'),
      manager.getLanguageServiceWorker('b', 'c'),
    ])
    expect(answers).toEqual(['worker', 'worker'])
    expect(seen).toEqual([
      { self: manager, resources: ['a'], libs: [nodeFile.filePath] },
      { self: manager, resources: ['b', 'c'], libs: [nodeFile.filePath] },
    ])
  })
})

import { describe, expect, it } from 'vitest'
import { patchTypeScriptWorker, type PatchableWorker } from './workerPatch'

class FakeWorker implements PatchableWorker {
  names = [
    'file:///tab-1.ts',
    'file:///node_modules/@types/node/fs.d.ts',
    'file:///node_modules/%40types/node/fs.d.ts',
    'file:///other/%40scope.ts',
  ]
  getScriptFileNames() {
    return this.names
  }
  async getSyntacticDiagnostics(fileName: string) {
    return [`syntax ${fileName}`]
  }
  async getSemanticDiagnostics(fileName: string) {
    return [`semantic ${fileName}`]
  }
  async getSuggestionDiagnostics(fileName: string) {
    return [`suggestion ${fileName}`]
  }
}

describe('patchTypeScriptWorker', () => {
  patchTypeScriptWorker(FakeWorker.prototype)
  const worker = new FakeWorker()

  it('leaves encoded typings models out of the program', () => {
    expect(worker.getScriptFileNames()).toEqual([
      'file:///tab-1.ts',
      'file:///node_modules/@types/node/fs.d.ts',
      'file:///other/%40scope.ts',
    ])
  })

  it('gives no diagnostics for files under node_modules and keeps the others', async () => {
    for (const operation of [
      'getSyntacticDiagnostics',
      'getSemanticDiagnostics',
      'getSuggestionDiagnostics',
    ] as const) {
      await expect(worker[operation]('file:///node_modules/a/index.d.ts')).resolves.toEqual([])
      await expect(worker[operation]('file:///tab-1.ts')).resolves.toHaveLength(1)
    }
  })
})

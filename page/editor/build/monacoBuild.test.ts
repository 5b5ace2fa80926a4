/// <reference types="node" />
import { readFileSync } from 'node:fs'
import { fileURLToPath } from 'node:url'
import { describe, expect, it, vi } from 'vitest'
import { idleContributions, slimEditorEntry, validateOnlyWhenAsked } from './monacoBuild'

const file = fileURLToPath(
  new URL('../../node_modules/monaco-editor/esm/vs/languages/features/typescript/languageFeatures.js', import.meta.url),
)

type Transform = (this: { error(message: string): never }, code: string, id: string) => string | null

function transformed(code: string, plugin = validateOnlyWhenAsked(), id = file): string | null {
  const transform = plugin.transform as Transform
  const context = {
    error(message: string): never {
      throw new Error(message)
    },
  }
  return transform.call(context, code, id)
}

/** The package's diagnostics check as transformed, as a method over a stand-in editor. */
function validate(editor: { setModelMarkers: (...args: unknown[]) => void }) {
  const code = transformed(readFileSync(file, 'utf8'))!
  const start = code.indexOf('  async _doValidate(model) {')
  const end = code.indexOf('  _convertDiagnostics(', start)
  const method = new Function('editor', `return { ${code.slice(start, end)} }`)(editor)
  return method._doValidate as (this: unknown, model: unknown) => Promise<void>
}

describe('the editor’s diagnostics', () => {
  const model = { uri: { toString: () => 'file:///tab.ts' }, isDisposed: () => false }

  it.each([
    ['all off', { noSyntaxValidation: true, noSemanticValidation: true, noSuggestionDiagnostics: true }, false],
    ['syntax on', { noSyntaxValidation: false, noSemanticValidation: true, noSuggestionDiagnostics: true }, true],
  ])('start the TypeScript worker only when some are wanted: %s', async (_name, options, started) => {
    const editor = { setModelMarkers: vi.fn() }
    const worker = vi.fn(async () => ({ getSyntacticDiagnostics: async () => [] }))
    const adapter = {
      _worker: worker,
      _selector: 'typescript',
      _defaults: { getDiagnosticsOptions: () => options },
      _libFiles: { fetchLibFilesIfNecessary: async () => {} },
      _convertDiagnostics: () => ({}),
    }
    await validate(editor).call(adapter, model)
    expect(worker.mock.calls.length > 0).toBe(started)
    expect(editor.setModelMarkers).toHaveBeenCalledWith(model, 'typescript', [])
  })

  it('refuses a package whose diagnostics adapter has changed', () => {
    expect(() => transformed('class DiagnosticsAdapter {}')).toThrow(/has changed/)
  })
})

// The entry, and the list of every contribution that the TypeScript service's worker helper imports.
describe.each(['index.js', 'internal/common/workers.js'])('the editor package’s list %s', (name) => {
  const entry = fileURLToPath(new URL(`../../node_modules/monaco-editor/esm/vs/${name}`, import.meta.url))
  const original = readFileSync(entry, 'utf8')
  const slim = () => transformed(original, slimEditorEntry(), entry)!

  const idle = (line: string) => idleContributions.some((path) => line.includes(path))

  it('leaves out the language client and the CSS, HTML and JSON services, and so their workers', () => {
    expect(slim()).not.toMatch(/lsp|features\/(css|html|json)\//)
  })

  it('leaves out the contributions that cannot act in the page, each named as the package names it', () => {
    for (const path of idleContributions) expect(original).toContain(path)
    expect(slim().split('\n').filter(idle)).toEqual([])
  })

  it('keeps the TypeScript service, every other editor feature and every language’s colours', () => {
    const kept = (pattern: RegExp) => original.split('\n').filter((line) => pattern.test(line) && !idle(line))
    const lines = slim().split('\n')
    for (const line of kept(/features\/typescript\/|\/contrib\/|languages\/definitions\/|editor\.api/))
      expect(lines).toContain(line)
  })

  it('refuses a list that has changed', () => {
    expect(() => transformed("import './editor/contrib/find/browser/findController.js'", slimEditorEntry(), entry)).toThrow(
      /has changed/,
    )
  })
})

/// <reference types="node" />
import { existsSync, readFileSync } from 'node:fs'
import { fileURLToPath } from 'node:url'
import { describe, expect, it, vi } from 'vitest'
import {
  endIdleEditorWorkerSooner,
  idleContributions,
  laterEditorFeatures,
  laterFeatureImports,
  slimEditorEntry,
  slimStandaloneEditor,
  validateOnlyWhenAsked,
} from './monacoBuild'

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

const packageEntry = fileURLToPath(new URL('../../node_modules/monaco-editor/esm/vs/index.js', import.meta.url))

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

  it('keeps the TypeScript service and every language’s colours, and brings every other editor feature later', () => {
    const modulePath = (line: string) => /['"](?:\.\.?\/)+(.*)['"]/.exec(line)?.[1]
    const later = laterFeatureImports(readFileSync(packageEntry, 'utf8')).map((line) =>
      modulePath(line.replace('monaco-editor/esm/vs/', './')),
    )
    const lines = slim().split('\n')
    const wanted = original
      .split('\n')
      .filter(
        (line) => /features\/typescript\/|\/contrib\/|languages\/definitions\/|editor\.api/.test(line) && !idle(line),
      )
    for (const line of wanted) expect(lines.includes(line) || later.includes(modulePath(line))).toBe(true)
    expect(lines.filter((line) => /\/contrib\//.test(line))).toEqual([])
  })

  it('refuses a list that has changed', () => {
    expect(() =>
      transformed("import './editor/contrib/find/browser/findController.js'", slimEditorEntry(), entry),
    ).toThrow(/has changed/)
  })
})

describe('the standalone editor’s modules', () => {
  const packageFile = (part: string) =>
    fileURLToPath(new URL(`../../node_modules/monaco-editor/esm/vs/editor/${part}.js`, import.meta.url))
  const slim = (part: string) =>
    transformed(readFileSync(packageFile(part), 'utf8'), slimStandaloneEditor(), packageFile(part))

  it('import neither the diff editors nor the GPU renderer, which fail if ever made, and leave the quick input and the list service for later', () => {
    const cases = [
      ['standalone/browser/standaloneCodeEditor', /widget\/diffEditor\//, 'DiffEditorWidget'],
      ['standalone/browser/standaloneEditor', /widget\/multiDiffEditor\//, 'MultiDiffEditorWidget'],
      ['browser/view', /\/gpu\/|Gpu\/|gpuMark\//, 'ViewGpuContext'],
      [
        'standalone/browser/standaloneServices',
        /quickInput\/standaloneQuickInputService|StandaloneQuickInputService|list\/browser\/listService|\bListService\b/,
        null,
      ],
    ] as const
    for (const [part, gone, stub] of cases) {
      const code = slim(part)!
      expect(code.split('\n').filter((line) => gone.test(line))).toEqual([])
      if (!stub) continue
      const made = new Function(`${code.split('\n').find((line) => line.startsWith(`const ${stub} =`))}; new ${stub}()`)
      expect(made).toThrow(/not part of this page/)
    }
  })

  it('refuses a module that has changed', () => {
    expect(() => transformed('export {}', slimStandaloneEditor(), packageFile('browser/view'))).toThrow(/has changed/)
  })
})

describe('the editor’s later features', () => {
  type Load = (this: { error(message: string): never }, id: string) => string | null
  const load = (id: string) =>
    (laterEditorFeatures().load as Load).call(
      {
        error: (m) => {
          throw new Error(m)
        },
      },
      id,
    )

  it('are a module of the package’s own feature imports, in its order, each a file of the package', () => {
    const code = load('\0virtual:editor-features')!
    const imports = code.split('\n')
    expect(imports.length).toBeGreaterThan(40)
    expect(imports.some((line) => line.includes('contrib/find/'))).toBe(true)
    expect(imports.some((line) => line.includes('quickAccess/standaloneCommandsQuickAccess'))).toBe(true)
    for (const line of imports) {
      const specifier = /'monaco-editor\/esm\/vs\/(.*)'/.exec(line)?.[1]
      expect(
        existsSync(fileURLToPath(new URL(`../../node_modules/monaco-editor/esm/vs/${specifier}`, import.meta.url))),
      ).toBe(true)
    }
    expect(imports.filter((line) => idleContributions.some((path) => line.includes(path)))).toEqual([])
  })
})

describe('the editor worker’s keeper', () => {
  const service = fileURLToPath(
    new URL('../../node_modules/monaco-editor/esm/vs/editor/browser/services/editorWorkerService.js', import.meta.url),
  )
  const transformedKeeper = () => transformed(readFileSync(service, 'utf8'), endIdleEditorWorkerSooner(), service)!

  /** The package's keeper as transformed, over stand-ins for the editor's timer, models and worker client. */
  function keeper() {
    const code = transformedKeeper()
    const constant = /^const STOP_WORKER_DELTA_TIME_MS = .*$/m.exec(code)![0]
    const start = code.indexOf('let WorkerManager = class WorkerManager extends Disposable {')
    const end = code.indexOf('\n};\n', start) + 3
    const clients: { disposed: boolean }[] = []
    class Disposable {
      _register<T>(value: T): T {
        return value
      }
    }
    class WindowIntervalTimer {
      cancelAndSet(run: () => void, ms: number) {
        setInterval(run, ms)
      }
    }
    class EditorWorkerClient {
      disposed = false
      constructor() {
        clients.push(this)
      }
      dispose() {
        this.disposed = true
      }
    }
    const WorkerManager = new Function(
      'Disposable',
      'WindowIntervalTimer',
      'EditorWorkerClient',
      'mainWindow',
      `${constant}\n${code.slice(start, end)}\nreturn WorkerManager`,
    )(Disposable, WindowIntervalTimer, EditorWorkerClient, {})
    const models = { onModelRemoved: () => ({}), getModels: () => [{}] }
    return { manager: new WorkerManager({}, models, {}), clients }
  }

  it('ends the worker 5 to 7.5 s after it was last used, and starts it again when wanted', async () => {
    vi.useFakeTimers()
    try {
      const { manager, clients } = keeper()
      await manager.withWorker()
      vi.advanceTimersByTime(4_000)
      await manager.withWorker()
      vi.advanceTimersByTime(4_500)
      expect(clients.map((c) => c.disposed)).toEqual([false])
      vi.advanceTimersByTime(3_000)
      expect(clients.map((c) => c.disposed)).toEqual([true])
      await manager.withWorker()
      expect(clients.map((c) => c.disposed)).toEqual([true, false])
    } finally {
      vi.useRealTimers()
    }
  })

  it('refuses a keeper that has changed', () => {
    expect(() => transformed('const STOP_WORKER_DELTA_TIME_MS = 1;', endIdleEditorWorkerSooner(), service)).toThrow(
      /has changed/,
    )
  })
})

import type { TypeFile } from '../../protocol/messages'

export type { TypeFile }

export interface TypeFeatures {
  autocomplete: boolean
  hoverInfo: boolean
  signatures: boolean
  linting: boolean
}

/** The language service's settings that this module writes. */
export interface TypeServiceDefaults {
  /** Replaces the compiler's library list. */
  setLibs(libs: string[]): void
  /** Replaces the diagnostics options. */
  setDiagnostics(options: {
    noSemanticValidation: boolean
    noSyntaxValidation: boolean
    noSuggestionDiagnostics: boolean
    diagnosticCodesToIgnore: number[]
  }): void
  /** Replaces the whole set of extra libraries. */
  setExtraLibs(libs: TypeFile[]): void
}

export interface TypeServiceDeps {
  defaults: TypeServiceDefaults
  /** The installed package's declaration files, asked of the engine. */
  packageTypes(name: string): Promise<TypeFile[]>
  /** The Node.js typings, a module loaded when the TypeScript worker is first wanted. */
  loadNodeTypes(): Promise<TypeFile[]>
}

export const nodeLibs = ['lib.esnext.d.ts']
export const webLibs = [...nodeLibs, 'lib.dom.d.ts', 'lib.dom.iterable.d.ts', 'lib.dom.asynciterable.d.ts']

/**
 * Module-not-found and missing-declaration diagnostics: imports without typings
 * must never show as errors.
 */
export const ignoredDiagnosticCodes = [2307, 2792, 7016, 2875]

/** Key of the Node.js typings in the extra libraries. */
const nodeKey = ''

/** The package name of a "name@version" key: everything before its last "@". */
export function packageOfKey(key: string): string {
  return key.slice(0, key.lastIndexOf('@'))
}

/**
 * Gathers the declarations the TypeScript service sees: the Node.js typings for
 * Node tabs, the DOM libraries for browser tabs, and the typings of the installed
 * packages that the shown tab imports. Every change of the service's options
 * restarts its worker, so each writer only writes when something really changed.
 */
export class TypeService {
  #deps: TypeServiceDeps
  #extraLibs = new Map<string, TypeFile[]>()
  #webTyping = false
  #typeFeaturesOn = false
  #diagnosticsKey = ''
  #wantedTypeKeys: string[] = []
  #typeRequests = new Set<string>()
  #nodeTypes: Promise<void> | undefined

  constructor(deps: TypeServiceDeps) {
    this.#deps = deps
  }

  /** The shown tab runs in the browser: DOM libraries in, Node.js typings out. */
  setWebTyping(web: boolean): void {
    if (web === this.#webTyping) return
    this.#webTyping = web
    this.#deps.defaults.setLibs(web ? webLibs : nodeLibs)
    this.#publish()
  }

  setTypeFeatures(features: TypeFeatures): void {
    const { autocomplete, hoverInfo, signatures, linting } = features
    const on = autocomplete || hoverInfo || signatures || linting
    const diagnostics = {
      noSemanticValidation: !linting,
      noSyntaxValidation: !linting,
      noSuggestionDiagnostics: true,
      diagnosticCodesToIgnore: ignoredDiagnosticCodes,
    }
    const key = JSON.stringify(diagnostics)
    if (key !== this.#diagnosticsKey) {
      this.#diagnosticsKey = key
      this.#deps.defaults.setDiagnostics(diagnostics)
    }
    this.#typeFeaturesOn = on
    if (!on) return
    this.syncPackageTypes(this.#wantedTypeKeys)
  }

  /** Keeps the typings of exactly the wanted "name@version" keys. */
  syncPackageTypes(keys: string[]): void {
    this.#wantedTypeKeys = keys
    if (!this.#typeFeaturesOn) return
    let removed = false
    for (const key of [...this.#extraLibs.keys()]) {
      if (key !== nodeKey && !keys.includes(key)) {
        this.#extraLibs.delete(key)
        removed = true
      }
    }
    if (removed) this.#publish()
    for (const key of keys) {
      if (!this.#extraLibs.has(key) && !this.#typeRequests.has(key)) this.#request(key)
    }
  }

  async #request(key: string): Promise<void> {
    this.#typeRequests.add(key)
    try {
      const files = await this.#deps.packageTypes(packageOfKey(key))
      // An answer for a key no longer wanted would bring back typings just dropped.
      if (!this.#wantedTypeKeys.includes(key)) return
      // Stored even when empty, so the key is not asked for again while wanted.
      this.#extraLibs.set(key, files)
      if (files.length > 0) this.#publish()
    } catch {
      // Not stored: the next sync asks again.
    } finally {
      this.#typeRequests.delete(key)
    }
  }

  /**
   * Settles once the Node.js typings are among the extra libraries, loading them
   * on the first call: they are about as much memory as the rest of the page's
   * idle heap, and only the TypeScript worker reads them. A failed load settles
   * too, so the worker still answers, and the next call tries again.
   */
  nodeTypesReady(): Promise<void> {
    this.#nodeTypes ??= this.#loadNodeTypes()
    return this.#nodeTypes
  }

  async #loadNodeTypes(): Promise<void> {
    try {
      const files = await this.#deps.loadNodeTypes()
      this.#extraLibs.set(nodeKey, files)
      this.#publish()
    } catch {
      this.#nodeTypes = undefined
    }
  }

  /**
   * Hands the service every stored file once per path: a path keeps the position
   * of its first occurrence and the content of its last.
   */
  #publish(): void {
    const byPath = new Map<string, TypeFile>()
    for (const [key, files] of this.#extraLibs) {
      if (key === nodeKey && this.#webTyping) continue
      for (const file of files) byPath.set(file.filePath, file)
    }
    this.#deps.defaults.setExtraLibs([...byPath.values()])
  }
}

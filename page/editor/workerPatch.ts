/** The worker class's operations that the patch wraps. */
export interface PatchableWorker {
  getScriptFileNames(): string[]
  getSyntacticDiagnostics(fileName: string): Promise<unknown[]>
  getSemanticDiagnostics(fileName: string): Promise<unknown[]>
  getSuggestionDiagnostics(fileName: string): Promise<unknown[]>
}

const typingsRoot = 'file:///node_modules/'

/**
 * Keeps typings files out of the language service's own work: a model that the
 * editor opened on a typings file (its URI writes "@" as "%40") is left out of
 * the program, so the declarations that the extra library already holds are
 * compiled once, and no file under node_modules ever gets diagnostics.
 */
export function patchTypeScriptWorker(prototype: PatchableWorker): void {
  const scriptFileNames = prototype.getScriptFileNames
  prototype.getScriptFileNames = function () {
    return scriptFileNames.call(this).filter((name) => !(name.startsWith(typingsRoot) && name.includes('%40')))
  }
  for (const operation of ['getSyntacticDiagnostics', 'getSemanticDiagnostics', 'getSuggestionDiagnostics'] as const) {
    const original = prototype[operation]
    prototype[operation] = function (fileName: string) {
      if (fileName.startsWith(typingsRoot)) return Promise.resolve([])
      return original.call(this, fileName)
    }
  }
}

import { typescript } from 'monaco-editor'
import { nodeLibs, type TypeServiceDefaults } from './typeService'

/** TypeScript's Bundler module resolution, which the editor package has no name for. */
const bundlerResolution = 100
/** TypeScript's Force module detection: every file is a module, so tabs share no top-level names. */
const forceModuleDetection = 3

export const compilerOptions = {
  target: typescript.ScriptTarget.ESNext,
  module: typescript.ModuleKind.ESNext,
  lib: nodeLibs,
  jsx: typescript.JsxEmit.ReactJSX,
  allowJs: true,
  allowNonTsExtensions: true,
  allowSyntheticDefaultImports: true,
  esModuleInterop: true,
  resolveJsonModule: true,
  noEmit: true,
  strict: false,
  types: [],
  moduleResolution: bundlerResolution,
  moduleDetection: forceModuleDetection,
} as unknown as typescript.CompilerOptions

/**
 * Sets the TypeScript service up once, before any editor exists. Every tab's
 * model is "typescript", so only those defaults are configured. Each of these
 * calls restarts the service's worker, so they are made once.
 */
export function configureTypeScript(defaults: typescript.LanguageServiceDefaults): void {
  defaults.setEagerModelSync(true)
  defaults.setCompilerOptions(compilerOptions)
  // Formatting is Prettier's; symbols, highlights, code actions and hints stay off.
  defaults.setModeConfiguration({
    completionItems: true,
    hovers: true,
    signatureHelp: true,
    diagnostics: true,
    definitions: true,
    references: true,
    rename: true,
  })
}

/** The TypeService's view of the editor package's TypeScript defaults. */
export function typeServiceDefaults(defaults: typescript.LanguageServiceDefaults): TypeServiceDefaults {
  return {
    setLibs: (lib) => defaults.setCompilerOptions({ ...defaults.getCompilerOptions(), lib }),
    setDiagnostics: (options) => defaults.setDiagnosticsOptions(options),
    setExtraLibs: (files) => defaults.setExtraLibs(files.map(({ filePath, content }) => ({ filePath, content }))),
  }
}

// The package's TypeScript worker, with the typings patch applied before its
// first message arrives.
import { TypeScriptWorker } from 'monaco-editor/esm/vs/languages/features/typescript/ts.worker.js'
import { patchTypeScriptWorker, type PatchableWorker } from './workerPatch'

patchTypeScriptWorker(TypeScriptWorker.prototype as unknown as PatchableWorker)

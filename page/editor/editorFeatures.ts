// The editor's features beyond showing, colouring and typing code: find, completion,
// hover, the context menu, the command palette and the rest. They are about a quarter
// of the editor package, which the page would otherwise read before the editor's first
// frame; importing this module registers them with the package.
import 'virtual:editor-features'
import { EditorExtensionsRegistry } from 'monaco-editor/esm/vs/editor/browser/editorExtensions.js'
import { InternalEditorAction } from 'monaco-editor/esm/vs/editor/common/editorAction.js'
import {
  getSingletonServiceDescriptors,
  registerSingleton,
} from 'monaco-editor/esm/vs/platform/instantiation/common/extensions.js'
import { FindWidget } from 'monaco-editor/esm/vs/editor/contrib/find/browser/findWidget.js'
import { IQuickInputService } from 'monaco-editor/esm/vs/platform/quickinput/common/quickInput.js'
import { StandaloneQuickInputService } from 'monaco-editor/esm/vs/editor/standalone/browser/quickInput/standaloneQuickInputService.js'
import { IListService, ListService } from 'monaco-editor/esm/vs/platform/list/browser/listService.js'
import type { editor } from 'monaco-editor'
import { resyncFindWidgetButtons, type FindWidgetClass } from './findWidgetPatch'

// The package's own registrations of the quick input (the command palette's box) and
// of the list service are left out of the editor's first code: only these features
// use them.
registerSingleton(IQuickInputService, StandaloneQuickInputService, 0)
registerSingleton(IListService, ListService, 0)

/** The package's services of an editor, and of the page above it. */
interface Services {
  invokeFunction<T>(run: (accessor: unknown) => T): T
  _services: { get(id: unknown): unknown; set(id: unknown, service: unknown): void }
  _parent?: Services
}

/** The parts of the package's editor that it fills from the registry when it is made. */
interface EditorInternals {
  _contributions: {
    _instances: { get(id: string): unknown }
    _pending: Map<string, unknown>
    _instantiateById(id: string): void
  }
  _actions: Map<string, InternalEditorAction>
  _instantiationService: Services
  _contextKeyService: unknown
  _standaloneKeybindingService: { updateResolver(): void } | null
}

/**
 * The features bring services of their own, which the page's services take in only
 * when they are first asked for (the first editor's making): add those they lack.
 */
function addServices(services: Services): void {
  let page = services
  while (page._parent) page = page._parent
  for (const [id, descriptor] of getSingletonServiceDescriptors())
    if (page._services.get(id) === undefined) page._services.set(id, descriptor)
}

/** Makes each registered contribution that `internals` has not had yet. */
function addContributions(internals: EditorInternals): void {
  const contributions = internals._contributions
  for (const description of EditorExtensionsRegistry.getEditorContributions()) {
    const known =
      contributions._instances.get(description.id) !== undefined || contributions._pending.has(description.id)
    if (known) continue
    contributions._pending.set(description.id, description)
    contributions._instantiateById(description.id)
  }
}

/** Gives `codeEditor` each registered action it lacks, as the package does when it makes an editor. */
function addActions(codeEditor: editor.ICodeEditor, internals: EditorInternals): void {
  for (const action of EditorExtensionsRegistry.getEditorActions()) {
    if (internals._actions.has(action.id)) continue
    const run = (args: unknown) =>
      internals._instantiationService.invokeFunction((accessor) =>
        Promise.resolve(action.runEditorCommand(accessor, codeEditor, args)),
      )
    const internal = new InternalEditorAction(
      action.id,
      action.label,
      action.alias,
      action.metadata,
      action.precondition ?? undefined,
      run,
      internals._contextKeyService,
    )
    internals._actions.set(action.id, internal)
  }
}

/**
 * Gives `codeEditor`, made before the features were registered, what the package
 * gives an editor made after: the features' services, each feature's contribution
 * (made at once) and each feature's action (the command palette lists an editor's
 * actions); and has the editor's keys read again, to take the features' keys.
 */
export function addFeatures(codeEditor: editor.ICodeEditor): void {
  const internals = codeEditor as unknown as EditorInternals
  // The package itself keeps a hidden find widget out of the Tab order; this mends
  // how it gives the controls back.
  resyncFindWidgetButtons(FindWidget as unknown as FindWidgetClass)
  addServices(internals._instantiationService)
  addContributions(internals)
  addActions(codeEditor, internals)
  internals._standaloneKeybindingService?.updateResolver()
}

// The package's generic editor worker, built as a classic worker of our own.
import 'monaco-editor/esm/vs/editor/editor.worker.js'

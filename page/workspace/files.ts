// Files linked to tabs, read and written through the engine. A tab remembers
// the file's modification time as the engine reported it and sends it back on
// save, so the engine can refuse to overwrite what another program wrote.
import type { FileText, FileWritten, RequestParams } from '../../protocol/messages'
import { isConsoleKind, plainValueText, type OutputEntry } from './values'
import { errorText } from './error-text'
import type { FileServices, TabRecord } from './model'
import { dirName, type Tab } from './tab.svelte'

export function readFile(services: FileServices, path: string): Promise<FileText> {
  return services.callKernel('readFile', { path })
}

function writeFile(services: FileServices, params: RequestParams<'writeFile'>): Promise<FileWritten> {
  return services.callKernel('writeFile', params)
}

/**
 * Writes `text` to `path`, checked against `mtime` when given. When the engine
 * answers that the file changed on disk, the user decides whether to overwrite
 * it; the answer is null when they refuse.
 */
async function writeChecked(
  services: FileServices,
  path: string,
  text: string,
  mtime?: number | null,
): Promise<FileWritten | null> {
  const answer = await writeFile(services, mtime === undefined ? { path, text } : { path, text, mtime })
  if (!answer?.conflict) return answer
  const { translate } = services
  const overwrite = await services.confirmDialog(
    translate('changedOnDisk'),
    translate('changedOnDiskText', { path }),
    translate('overwrite'),
    true,
  )
  return overwrite ? writeFile(services, { path, text, force: true }) : null
}

/**
 * The folder of the file last opened, saved or exported in this page load:
 * where a proposed file name is put. Without one, the host's dialog proposes
 * it in the home folder.
 */
export interface FilePlace {
  lastFolder: string | null
}

/** `name` in the last folder used for a file. */
function placed(place: FilePlace, name: string): string {
  const folder = place.lastFolder
  if (folder === null) return name
  return folder.endsWith('/') ? folder + name : `${folder}/${name}`
}

function remember(place: FilePlace, path: string): void {
  place.lastFolder = dirName(path)
}

/** What opening a file needs of the workspace. */
export interface TabHolder extends FilePlace {
  readonly tabs: Tab[]
  select(id: string): void
  add(tab: Tab): Tab
  makeTab(record: Partial<TabRecord>): Tab
}

/** Opens a file in a new tab, or selects the tab that already shows it (leaving its text alone). */
export async function openFile(holder: TabHolder, services: FileServices, given?: string): Promise<void> {
  try {
    const path = given ?? (await services.pickPath('open', ''))
    if (path === null) return
    const answer = await readFile(services, path)
    remember(holder, answer.path)
    const open = holder.tabs.find((tab) => tab.filePath === answer.path)
    if (open) return holder.select(open.id)
    const tab = holder.makeTab({ code: answer.text, filePath: answer.path, mtime: answer.mtime })
    tab.disk = answer.text
    holder.add(tab)
  } catch (error) {
    await services.alertDialog(services.translate('cannotOpen'), errorText(error))
  }
}

/**
 * Writes the tab's code to its file, or to a picked one; answers whether it was
 * saved. A tab without a file is offered its name (or "untitled") with its
 * language's extension.
 */
export async function saveTab(tab: Tab, saveAs: boolean, services: FileServices, place: FilePlace): Promise<boolean> {
  try {
    const offered = tab.filePath ?? placed(place, safeFileName(tab.name, 'untitled', tab.extension))
    const path = saveAs || tab.filePath === null ? await services.pickPath('save', offered) : tab.filePath
    if (path === null) return false
    // What is written is the code as it is now; edits made meanwhile leave the tab dirty.
    const text = tab.code
    const sameFile = path === tab.filePath
    // The tab's own file is checked against what the tab last saw. A path just picked in
    // the save dialog is written as it is: the dialog asked before replacing a file there.
    const answer = sameFile
      ? await writeChecked(services, path, text, tab.mtime)
      : await writeFile(services, { path, text, force: true })
    if (answer === null) return false
    tab.filePath = sameFile ? path : answer.path
    tab.disk = text
    tab.mtime = answer.mtime
    remember(place, tab.filePath)
    return true
  } catch (error) {
    await services.alertDialog(services.translate('cannotSave'), errorText(error))
    return false
  }
}

/** `text` without the characters unsafe in a file name, else `fallback`; then `extension`. */
export function safeFileName(text: string, fallback: string, extension: string): string {
  return (text.replace(/[^\p{L}\p{N}._ -]/gu, '').trim() || fallback) + extension
}

/** The file name offered for an export: the tab's title without unsafe characters. */
export function exportName(title: string, fallback: string): string {
  return safeFileName(title, fallback, '.txt')
}

/** One line per entry: its display text, else its values joined by spaces. */
export function outputText(entries: OutputEntry[], entryText: (entry: OutputEntry) => string | undefined): string {
  const lines = entries.map((entry) => {
    if (entry.msg !== undefined || entry.text !== undefined) return entryText(entry) ?? ''
    const raw = isConsoleKind(entry.kind)
    return (entry.values ?? []).map((value) => plainValueText(value, raw)).join(' ')
  })
  return lines.join('\n') + '\n'
}

export async function exportOutput(tab: Tab, services: FileServices, place: FilePlace): Promise<void> {
  const { translate } = services
  try {
    const path = await services.pickPath('export', placed(place, exportName(tab.title, translate('outputFile'))))
    if (path === null) return
    const written = await writeChecked(services, path, outputText(tab.entries, services.entryText))
    if (written !== null) remember(place, path)
  } catch (error) {
    await services.alertDialog(translate('cannotExport'), errorText(error))
  }
}

/** Lets the user pick the tab's working directory, in the engine's form of the path. */
export async function setWorkdir(tab: Tab, services: FileServices): Promise<void> {
  try {
    const path = await services.pickPath('folder', tab.workdir ?? '')
    if (path === null) return
    tab.cwd = String(await services.callKernel('directory', { path }))
    tab.autoRun()
  } catch (error) {
    await services.alertDialog(services.translate('badDirectory'), errorText(error))
  }
}

/**
 * Brings the tab's idea of its file up to date. With `keepCode` (a tab stored or
 * closed with unsaved changes) the code and the old modification time stay, so
 * a later save onto a file that changed meanwhile runs into the conflict question.
 */
export async function syncDisk(tab: Tab, keepCode: boolean, services: FileServices): Promise<void> {
  if (tab.filePath === null) return
  try {
    const answer = await readFile(services, tab.filePath)
    tab.disk = answer.text
    if (keepCode) return
    tab.code = answer.text
    tab.mtime = answer.mtime
  } catch {
    tab.disk = null
  }
}

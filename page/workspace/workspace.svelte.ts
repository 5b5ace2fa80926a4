// The user's work: the open tabs in tab-bar order and the active one, the
// environment variables, the snippets and the recently closed tabs. Closing
// asks first wherever unsaved work would go; the file operations and the
// session store live in their own modules and are reached through the methods
// here. The page builds one workspace at start and hands it to its views.
import { appVersion } from '../shell/version'
import { exportOutput, openFile, saveTab, setWorkdir, syncDisk } from './files'
import type { EnvVar, SessionSnapshot, Snippet, TabRecord, WorkspaceServices } from './model'
import { closedLimit, SessionStore, takeSnapshot } from './session'
import { Tab } from './tab.svelte'

export class Workspace {
  tabs: Tab[] = $state([])
  activeId = $state('')
  snippets: Snippet[] = $state([])
  ready = $state(false)
  seen = $state(appVersion)
  closed: TabRecord[] = $state([])
  /** The folder of the file last opened, saved or exported, where file names are proposed. */
  lastFolder: string | null = null
  // Every engine line is routed by its tab's id: a lookup, not a walk over the tab list.
  readonly #byId = $derived(new Map(this.tabs.map((tab) => [tab.id, tab])))
  readonly active: Tab | undefined = $derived(this.#byId.get(this.activeId) ?? this.tabs[0])
  readonly session: SessionStore
  #services: WorkspaceServices
  #saving = new WeakMap<Tab, Promise<boolean>>()

  constructor(services: WorkspaceServices) {
    this.#services = services
    this.session = new SessionStore(this, services)
  }

  /** Nothing is saved during this page load (the session could not be loaded). */
  get readOnly(): boolean {
    return this.session.readOnly
  }

  /** The environment variables every run gets (shared with the tabs). */
  get env(): EnvVar[] {
    return this.#services.tab.environment.rows
  }

  set env(rows: EnvVar[]) {
    this.#services.tab.environment.rows = rows
  }

  /** A tab with this page's services. */
  makeTab(record: Partial<TabRecord>): Tab {
    return new Tab(record, this.#services.tab)
  }

  /** The open tab with this id. */
  tab(id: string): Tab | undefined {
    return this.#byId.get(id)
  }

  select(id: string): void {
    this.activeId = id
    const tab = this.active
    // Only the tab shown takes its output at every frame; the others when they show.
    for (const each of this.tabs) each.setShown(each === tab)
    if (tab && !tab.ran) tab.autoRun()
  }

  add(tab: Tab = this.makeTab({}), position: number = this.tabs.length): Tab {
    this.tabs.splice(position, 0, tab)
    this.select(tab.id)
    return tab
  }

  cycle(step: 1 | -1): void {
    const count = this.tabs.length
    if (count === 0) return
    const at = this.active ? this.tabs.indexOf(this.active) : 0
    this.select(this.tabs[(at + step + count) % count].id)
  }

  move(id: string, position: number): void {
    const from = this.tabs.findIndex((tab) => tab.id === id)
    if (from < 0 || from === position) return
    const [tab] = this.tabs.splice(from, 1)
    this.tabs.splice(position, 0, tab)
  }

  /** Closes a tab, asking first about unsaved changes; answers whether it is gone. */
  async close(id: string): Promise<boolean> {
    const tab = this.tabs.find((candidate) => candidate.id === id)
    if (!tab) return true
    if (!(await this.#mayClose(tab))) return false
    // The questions took time: the tab may have been closed meanwhile.
    const position = this.tabs.indexOf(tab)
    if (position < 0) return true
    tab.dispose()
    if (tab.code.trim() !== '' || tab.filePath !== null) {
      // A reopened tab starts afresh in the editor, as a new one does.
      this.closed = [...this.closed, { ...tab.toJSON(), editorView: undefined }].slice(-closedLimit)
    }
    this.tabs.splice(position, 1)
    if (this.tabs.length === 0) this.add()
    else if (this.activeId === tab.id) this.select(this.tabs[Math.min(position, this.tabs.length - 1)].id)
    return true
  }

  async #mayClose(tab: Tab): Promise<boolean> {
    const { translate, settings } = this.#services
    if (tab.dirty) {
      this.select(tab.id)
      const answer = await this.#services.showDialog({
        title: translate('saveChanges'),
        message: translate('saveChangesText', { title: tab.title }),
        buttons: [
          { id: 'save', label: translate('save'), primary: true },
          { id: 'drop', label: translate('dontSave') },
          { id: 'cancel', label: translate('cancel') },
        ],
      })
      if (answer.id === 'save') return this.save(tab)
      return answer.id === 'drop'
    }
    if (settings.confirmClose && tab.code.trim() !== '') {
      const message = translate('closeTabText', { title: tab.title })
      return this.#services.confirmDialog(translate('closeTabAsk'), message, translate('close'))
    }
    return true
  }

  /** Closes the tabs in order, stopping at the first that stays open. */
  async closeMany(ids: string[]): Promise<void> {
    for (const id of [...ids]) if (!(await this.close(id))) return
  }

  closeOthers(id: string): Promise<void> {
    return this.closeMany(this.tabs.filter((tab) => tab.id !== id).map((tab) => tab.id))
  }

  closeRight(id: string): Promise<void> {
    const at = this.tabs.findIndex((tab) => tab.id === id)
    if (at < 0) return Promise.resolve()
    return this.closeMany(this.tabs.slice(at + 1).map((tab) => tab.id))
  }

  /** Brings the last closed tab back as a new tab, its file text brought up to date. */
  async reopen(): Promise<void> {
    const record = this.closed.at(-1)
    if (!record) return
    const tab = this.makeTab({ ...record, id: undefined })
    // The record goes only once its tab exists, so a failure cannot lose it.
    this.closed = this.closed.slice(0, -1)
    await this.syncDisk(tab, record.dirty === true)
    this.add(tab)
  }

  async rename(tab: Tab): Promise<void> {
    const { translate } = this.#services
    const answer = await this.#services.showDialog({
      title: translate('tabTitle'),
      input: tab.name || tab.title,
      buttons: [
        { id: 'ok', label: translate('ok'), primary: true },
        { id: 'cancel', label: translate('cancel') },
      ],
    })
    if (answer.id === 'ok') tab.name = answer.value.trim()
  }

  addSnippet(name: string, code: string): Snippet {
    this.snippets.push({ id: this.#services.randomUUID(), name, description: '', code })
    // The list's own (reactive) copy, so that edits made through it reach the views.
    return this.snippets[this.snippets.length - 1]
  }

  open(path?: string): Promise<void> {
    return openFile(this, this.#services, path)
  }

  /**
   * Saves the tab to its file (or a picked one); answers whether it was saved.
   * Saves of one tab run one after another, so a second save sees the file
   * time the first one wrote instead of taking it for a change on disk.
   */
  save(tab: Tab, saveAs = false): Promise<boolean> {
    // Without a save under way it starts at once, so it writes the code as it is now.
    const previous = this.#saving.get(tab)
    const next = previous
      ? previous.then(() => saveTab(tab, saveAs, this.#services, this))
      : saveTab(tab, saveAs, this.#services, this)
    this.#saving.set(tab, next)
    void next.then(() => {
      if (this.#saving.get(tab) === next) this.#saving.delete(tab)
    })
    return next
  }

  exportOutput(tab: Tab): Promise<void> {
    return exportOutput(tab, this.#services, this)
  }

  setWorkdir(tab: Tab): Promise<void> {
    return setWorkdir(tab, this.#services)
  }

  syncDisk(tab: Tab, keepCode: boolean): Promise<void> {
    return syncDisk(tab, keepCode, this.#services)
  }

  snapshot(): SessionSnapshot {
    return takeSnapshot(this, this.#services.settings)
  }

  load(): Promise<void> {
    return this.session.load()
  }

  saveSoon(state: SessionSnapshot): void {
    this.session.saveSoon(state)
  }

  /** Saves now; answers false when the save failed (shown once until a save succeeds). */
  flush(state: SessionSnapshot = this.snapshot()): Promise<boolean> {
    return this.session.flush(state)
  }

  /** Saves before the window closes; answers whether it may close (a failure always asks). */
  flushBeforeClose(state: SessionSnapshot = this.snapshot()): Promise<boolean> {
    return this.session.flushBeforeClose(state)
  }
}

// The page's mirror of the engine's one set of installed packages. Changes go
// one at a time; searches may overlap, and only the latest one's answer counts.
import type { PackageInfo } from '../../protocol/messages'
import { errorText } from './error-text'
import type { CallKernel } from './model'

export type { PackageInfo } from '../../protocol/messages'

/** The package name of an install spec: everything before a version "@" (a scope's "@" stays). */
export function packageNameOfSpec(spec: string): string {
  return spec.replace(/(?!^)@.*$/, '')
}

export class PackageStore {
  list = $state.raw<PackageInfo[]>([])
  busy = $state('')
  error = $state('')
  found = $state.raw<PackageInfo[] | null>(null)
  searching = $state(false)
  onchange: () => void = () => {}
  searches = 0
  #changes = 0
  #callKernel: CallKernel

  constructor(callKernel: CallKernel) {
    this.#callKernel = callKernel
  }

  /** The installed package of that name, if there is one. */
  installed(name: string): PackageInfo | undefined {
    return this.list.find((info) => info.name === name)
  }

  /** The installed version of a package, or null when it is not installed or has none. */
  version(name: string): string | null {
    return this.installed(name)?.version ?? null
  }

  async refresh(): Promise<void> {
    try {
      this.list = await this.#callKernel('packages', {})
    } catch (error) {
      this.error = errorText(error)
    }
  }

  install(spec: string, scripts: boolean): Promise<boolean> {
    return this.#change(packageNameOfSpec(spec), () => this.#callKernel('installPackage', { spec, scripts }))
  }

  remove(name: string): Promise<boolean> {
    return this.#change(name, () => this.#callKernel('removePackage', { name }))
  }

  // `busy` is the only guard against two changes at once, so an empty name,
  // which would leave it looking idle, is refused before anything is sent.
  async #change(name: string, request: () => Promise<PackageInfo[]>): Promise<boolean> {
    if (this.busy !== '' || name === '') return false
    this.#changes++
    this.busy = name
    this.error = ''
    try {
      this.list = await request()
    } catch (error) {
      this.error = errorText(error)
      this.busy = ''
      return false
    }
    this.busy = ''
    this.onchange()
    return true
  }

  // A search's failure is not shown once a change has started after the
  // search: the error line then belongs to that change.
  async search(text: string): Promise<void> {
    const number = ++this.searches
    const changes = this.#changes
    this.error = ''
    if (text.trim() === '') {
      this.found = null
      this.searching = false
      return
    }
    this.searching = true
    try {
      const found = await this.#callKernel('searchPackages', { text })
      if (number !== this.searches) return
      this.found = found
    } catch (error) {
      if (number !== this.searches) return
      this.found = null
      if (changes === this.#changes) this.error = errorText(error)
    }
    this.searching = false
  }

  clearSearch(): void {
    this.searches++
    this.found = null
    this.searching = false
    this.error = ''
  }
}

// The packages the user installs from inside the program: one folder shared
// by every tab, changed by npm one operation at a time. Specs and names are
// checked before npm starts, so that nothing the page sends can make npm
// fetch from elsewhere or read it as an option.
import { failure } from '../failure.mjs'
import { flagParam, isRecord, stringParam } from '../params.mjs'
import { createSerialQueue } from '../serial.mjs'
import { createPackageFolder, packageFolderOf } from './folder.mjs'
import { runNpm, stopAll } from './npm.mjs'
import { isPackageName, parseRegistrySpec } from './spec.mjs'
import { packageTypeFiles } from './types.mjs'

const CHANGE_TIMEOUT_MS = 5 * 60_000
const SEARCH_TIMEOUT_MS = 30_000
const PROBE_TIMEOUT_MS = 30_000
// How long the registry has to answer npm's ping, npm's start included: one
// that has not answered by then is reported as out of reach, within 5 s.
const REACH_TIMEOUT_MS = 4_000

/** A search hit as a `PackageInfo`, or null when it names no installable package. */
function foundPackage(hit) {
  if (!isRecord(hit) || !isPackageName(hit.name)) return null
  const info = { name: hit.name }
  if (typeof hit.version === 'string') info.version = hit.version
  if (typeof hit.description === 'string') info.description = hit.description
  return info
}

/**
 * The package requests over `dataDir`'s package folder. `timeouts` may
 * shorten npm's limits ({ change, search } in ms).
 * @param {{ dataDir: string, log: { write(text: string): void }, timeouts?: { change?: number, search?: number } }} options
 */
export function createPackages({ dataDir, log, timeouts = {} }) {
  const folder = createPackageFolder(packageFolderOf(dataDir))
  const changes = createSerialQueue()
  const running = new Set()
  const changeTimeoutMs = timeouts.change ?? CHANGE_TIMEOUT_MS
  const searchTimeoutMs = timeouts.search ?? SEARCH_TIMEOUT_MS
  let allowAllScripts = null

  /**
   * @param {string[]} args
   * @param {{ spec?: string, timeoutMs: number, codes?: Record<string, string>, signal?: AbortSignal }} options
   */
  const npm = (args, options) => runNpm(args, { ...options, cwd: folder.root, running })

  /**
   * Runs `work`, which takes a signal that stops it, while npm's ping asks the
   * registry for an answer. A registry that cannot be reached, or does not
   * answer in time, fails the work with eOffline at once: npm itself would
   * retry for about 70 s, or wait out the system's connection time-out. Any
   * answer, an error status too, lets the work go on.
   */
  async function whileReachable(work) {
    const stopWork = new AbortController()
    const stopPing = new AbortController()
    const unreachable = () => stopWork.abort(failure('eOffline'))
    const deadline = setTimeout(unreachable, REACH_TIMEOUT_MS)
    const answered = () => clearTimeout(deadline)
    npm(['ping', '--fetch-retries=0'], { timeoutMs: REACH_TIMEOUT_MS, signal: stopPing.signal }).then(
      answered,
      (error) => {
        if (error?.msg?.id === 'eOffline') unreachable()
        else if (error?.msg?.id !== 'eNpmSlow') answered()
      },
    )
    try {
      return await work(stopWork.signal)
    } finally {
      clearTimeout(deadline)
      stopPing.abort()
    }
  }

  /**
   * npm 11 holds back unreviewed install scripts under a strict policy; the
   * user who turned scripts on allows them all. npm versions without that
   * policy do not know the option, so ask npm once whether it does.
   */
  async function scriptOptions(scripts) {
    if (!scripts) return ['--ignore-scripts']
    allowAllScripts ??= npm(['config', 'get', 'dangerously-allow-all-scripts'], { timeoutMs: PROBE_TIMEOUT_MS }).then(
      (answer) => answer.trim() !== 'undefined',
      () => false,
    )
    return (await allowAllScripts) ? ['--dangerously-allow-all-scripts'] : []
  }

  /**
   * Runs one change of the folder after the ones before it: `args()` gives
   * npm's arguments once the folder is ready; `fetches` says that npm needs
   * the registry for it. Answers the new list.
   */
  function change(spec, args, fetches) {
    return changes.run(async () => {
      await folder.prepare()
      const command = await args()
      const run = (signal) => npm(command, { spec, timeoutMs: changeTimeoutMs, signal })
      await (fetches ? whileReachable(run) : run())
      log.write(`packages: ${command[0]} ${spec} done`)
      return folder.list()
    })
  }

  return {
    packages: () =>
      changes.run(async () => {
        await folder.prepare()
        return folder.list()
      }),

    installPackage(params) {
      const spec = stringParam(params, 'spec')
      const scripts = flagParam(params, 'scripts')
      parseRegistrySpec(spec)
      // "--" ends npm's options, so what the user typed is only ever read as a package.
      return change(spec, async () => ['install', ...(await scriptOptions(scripts)), '--', spec], true)
    },

    removePackage(params) {
      const name = stringParam(params, 'name')
      // Removing rebuilds what remains; that runs no scripts either.
      return change(name, async () => ['uninstall', '--ignore-scripts', '--', await folder.installedName(name)], false)
    },

    async searchPackages(params) {
      const text = stringParam(params, 'text')
      if (text.trim() === '') return []
      await folder.prepare()
      // A registry without a search answers its address with "not found".
      const codes = { E404: 'eNoSearch' }
      const answer = await whileReachable((signal) =>
        npm(['search', '--', text], { spec: text, timeoutMs: searchTimeoutMs, codes, signal }),
      )
      let hits
      try {
        hits = JSON.parse(answer)
      } catch {
        throw failure('eNpmAnswer')
      }
      return Array.isArray(hits) ? hits.map(foundPackage).filter(Boolean) : []
    },

    async packageTypes(params) {
      const name = await folder.installedName(stringParam(params, 'name'))
      return packageTypeFiles(name, folder.folderOf)
    },

    /** Stops npm when the engine ends, so that no change runs on unattended. */
    shutdown: () => stopAll(running),
  }
}

// The program under test as a test meets it: started through WebKitWebDriver on a
// display of the test's own, its page reached by scripts, its window by X tools.
import { execFile } from 'node:child_process'
import { existsSync, mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs'
import { join } from 'node:path'
import { promisify } from 'node:util'
import { root, tempDir, testProgram } from './data.mjs'
import { cropPng, imageFromXwd, pngFromImage } from './png.mjs'
import { startDriver } from './webdriver.mjs'
import { waitFor } from './wait.mjs'

const run = promisify(execFile)

// Starts the program through WebKitWebDriver. `dataHome` and `cacheHome` become
// XDG_DATA_HOME and XDG_CACHE_HOME (fresh ones when not given); `resourceDir` is where
// the program looks for its engine (runner/kernel.mjs); `exitFile` receives the
// program's exit status when it ends; `args` are extra arguments of the test build;
// `env` extra environment variables; `program` another copy of the test build, and
// `cwd` the working directory it starts in. `seams` gives the test build a folder
// through which the tests see what WebDriver cannot (see `bannerReport` and `probe`).
export async function launch({
  display,
  dataHome,
  cacheHome,
  resourceDir,
  exitFile,
  args = [],
  env = {},
  program = testProgram,
  cwd,
  seams = false,
} = {}) {
  if (!display) throw new Error('launch needs a display from startDisplay()')
  if (resourceDir) args = [`--resource-dir=${resourceDir}`, ...args]
  const seamDir = seams ? tempDir('tessik-seams-') : null
  if (seamDir) args = [`--seam-dir=${seamDir}`, ...args]
  if (exitFile) env = { ...env, TESSIK_EXIT_FILE: exitFile }
  const driver = await startDriver({
    env: programEnvironment({ display, dataHome, cacheHome, env }),
    cwd,
    binary: exitFile ? join(root, 'tests', 'fixtures', 'record-exit') : program,
    args: ['--automation', ...args],
  })
  const app = new App({ driver, display, seamDir })
  try {
    await waitFor('the page to load', async () => (await app.execute('return document.readyState')) === 'complete')
    if (seamDir) await app.programPid()
  } catch (error) {
    await app.close()
    throw error
  }
  return app
}

/**
 * The environment the program runs in on `display`, with `dataHome` and `cacheHome` as
 * XDG_DATA_HOME and XDG_CACHE_HOME (fresh ones when not given) and `env` on top: this
 * process's own, without a Wayland display to prefer over the test's X display.
 */
export function programEnvironment({ display, dataHome, cacheHome, env = {} }) {
  const programEnv = {
    ...process.env,
    DISPLAY: display.display,
    XDG_DATA_HOME: dataHome ?? tempDir('tessik-data-'),
    XDG_CACHE_HOME: cacheHome ?? tempDir('tessik-cache-'),
    ...env,
  }
  delete programEnv.WAYLAND_DISPLAY
  return programEnv
}

/**
 * The value of `expression` evaluated in the page of the test build `pid` started with
 * the seam folder `seamDir`: SIGUSR1 has it read probe.js and write probe.json.
 */
export async function probeSeams(seamDir, pid, expression) {
  const answer = join(seamDir, 'probe.json')
  rmSync(answer, { force: true })
  writeFileSync(join(seamDir, 'probe.js'), expression)
  process.kill(pid, 'SIGUSR1')
  const { value, error } = await waitFor(
    'the probe',
    () => existsSync(answer) && JSON.parse(readFileSync(answer, 'utf8')),
  )
  if (error !== undefined) throw new Error(error)
  return value
}

// Writes a picture to build/screenshots/<name>, for people to look at.
function savePicture(name, png) {
  const folder = join(root, 'build', 'screenshots')
  mkdirSync(folder, { recursive: true })
  writeFileSync(join(folder, name), png)
}

class App {
  #driver
  #session
  #seamDir
  #pid
  #closed = false

  constructor({ driver, display, seamDir }) {
    this.#driver = driver
    this.#session = driver.session
    this.#seamDir = seamDir
    this.display = display
    this.driverLog = driver.log
  }

  // The host's own not-responding banner, as a program launched with `seams` reports it:
  // { shown, texts, wait, terminate } (the buttons' places in window coordinates), or
  // null before it was first placed.
  bannerReport() {
    return this.seamReport('banner.json')
  }

  // A report that a program launched with `seams` writes into its seam folder
  // (banner.json, dialog.json), parsed; null before it was first written.
  seamReport(name) {
    const file = join(this.#seamDir, name)
    return existsSync(file) ? JSON.parse(readFileSync(file, 'utf8')) : null
  }

  // The process id of a program launched with `seams`.
  async programPid() {
    if (this.#pid === undefined) {
      const { stdout } = await run('pgrep', ['-f', '--', `--seam-dir=${this.#seamDir}`])
      this.#pid = Number(stdout.trim().split('\n')[0])
    }
    return this.#pid
  }

  // The value of `expression` evaluated in the window's page by a program launched with
  // `seams`: WebDriver's session ends with the page's process, the program does not.
  async probe(expression) {
    return probeSeams(this.#seamDir, await this.programPid(), expression)
  }

  // Runs a function body in the page (arguments as `arguments[i]`); gives its result.
  execute(script, ...args) {
    return this.#session.execute(script, args)
  }

  // Runs a function body whose last argument is a callback that gives the result.
  executeAsync(script, ...args) {
    return this.#session.executeAsync(script, args)
  }

  // Awaits a promise made by an expression in the page; settles like it (a rejection
  // becomes { rejected: text }).
  evaluate(expression, ...args) {
    return this.executeAsync(
      `const done = arguments[arguments.length - 1];
       Promise.resolve().then(() => (${expression}))
         .then((value) => done({ value }), (error) => done({ rejected: error && error.message !== undefined ? error.message : String(error) }))`,
      ...args,
    )
  }

  // Runs a function body in the document of the frame that `selector` finds in the
  // app page (a page of another origin, out of the app page's reach), then comes back.
  executeInFrame(selector, script, ...args) {
    return this.#session.inFrame(selector, () => this.execute(script, ...args))
  }

  // Drawn without hardware acceleration (no GPU, as under Xvfb), WebKit answers a
  // screenshot only once the page paints again, which an idle page never does: while the
  // picture is taken, a pixel of the page keeps changing between two fully transparent
  // colours, which repaints it and draws nothing.
  async screenshot() {
    await this.execute(`
      const pixel = document.createElement('div')
      pixel.style.cssText = 'position: fixed; left: 0; top: 0; width: 1px; height: 1px; pointer-events: none'
      document.documentElement.append(pixel)
      let flip = false
      const timer = setInterval(() => {
        flip = !flip
        pixel.style.background = flip ? 'rgba(255, 0, 0, 0.001)' : 'rgba(0, 0, 255, 0.001)'
      }, 16)
      window.__tessikStopRepaint = () => {
        clearInterval(timer)
        pixel.remove()
      }`)
    try {
      return await this.#session.screenshot()
    } finally {
      await this.execute('window.__tessikStopRepaint()')
    }
  }

  // A picture of the first element that matches `selector`, cut from the window's.
  async elementScreenshot(selector) {
    const rect = await this.execute(
      `const r = document.querySelector(arguments[0]).getBoundingClientRect(), k = devicePixelRatio
       return { x: Math.round(r.left * k), y: Math.round(r.top * k), width: Math.round(r.width * k), height: Math.round(r.height * k) }`,
      selector,
    )
    return cropPng(await this.screenshot(), rect)
  }

  // Writes a picture of the window, or of the first element that matches `selector`, to
  // build/screenshots/<name>, for people to look at, once the page has drawn what it
  // holds: the driver may otherwise give an older picture.
  async saveScreenshot(name, selector) {
    await this.executeAsync('requestAnimationFrame(() => requestAnimationFrame(arguments[0]))')
    savePicture(name, selector ? await this.elementScreenshot(selector) : await this.screenshot())
  }

  // The window's pixels as the X server holds them (see `imageFromXwd`): GTK's own
  // widgets included, and to be had while the page does not answer, when WebDriver
  // cannot take a picture.
  async windowImage() {
    const dump = await this.display.x('xwd', ['-silent', '-id', await this.windowId()], {
      encoding: 'buffer',
      maxBuffer: 1 << 26,
    })
    return imageFromXwd(dump)
  }

  // Writes the window as the X server holds it to build/screenshots/<name>.
  async saveWindowPicture(name) {
    savePicture(name, pngFromImage(await this.windowImage()))
  }

  async url() {
    return this.#session.url()
  }

  waitFor(what, check, options) {
    return waitFor(what, check, options)
  }

  // The X window id of the program's window. The search walks every window and
  // fails when one it lists goes away meanwhile, as a closing menu or tooltip does.
  windowId() {
    return waitFor('the window', async () => {
      const out = await this.display.x('xdotool', ['search', '--name', '^Tessik$'])
      return out.trim().split('\n')[0]
    })
  }

  async xprop(property) {
    return this.display.x('xprop', ['-id', await this.windowId(), property])
  }

  // Moves the pointer to a point of the window (window coordinates) or of the screen.
  async pointerTo(x, y, { screen = false } = {}) {
    if (screen) return this.display.x('xdotool', ['mousemove', '--sync', String(x), String(y)])
    return this.display.x('xdotool', ['mousemove', '--window', await this.windowId(), '--sync', String(x), String(y)])
  }

  // The X window id of the native file chooser with this title, once it shows.
  fileChooser(title) {
    return waitFor(`the dialog "${title}"`, async () => {
      const shown = await this.display.visibleWindows()
      return shown.find((w) => w.name === `"${title}"`)?.id
    })
  }

  // The X window ids of the program's windows that show: its own, and any native
  // dialog of its, with or without a title.
  async shownWindows() {
    const found = await this.display.x('xdotool', ['search', '--onlyvisible', '--class', '^tessik']).catch(() => '')
    return found.split('\n').filter(Boolean)
  }

  // Answers a file chooser as a user would: types `path` into its location field
  // (when given) and confirms with Return. The chooser checks a typed path before it
  // takes Return, and one pressed meanwhile goes unheeded: it is pressed again until the
  // chooser is gone or `answered()` says the page has its answer. Without a path Return
  // is pressed once: a save onto an existing file asks before it answers.
  async answerFileChooser(id, path, answered) {
    const x = (...args) => this.display.x('xdotool', args)
    const taken = async () => !(await this.display.visibleWindows()).some((w) => w.id === id) || (await answered())
    await x('windowactivate', '--sync', id)
    if (path !== undefined) {
      await x('key', 'ctrl+l')
      await x('key', 'ctrl+a', 'BackSpace')
      await x('type', '--delay', '5', path)
    }
    for (let attempt = 1; ; attempt++) {
      try {
        await x('windowactivate', '--sync', id)
        await x('key', 'Return')
      } catch (error) {
        // The chooser may close just after the last look, on a busy machine: then
        // xdotool finds no window to activate, and the path was taken.
        if (attempt > 1 && (await taken())) return
        throw error
      }
      if (path === undefined) return
      const done = await waitFor('the chooser to take the path', taken, { timeout: 1000 }).catch(() => false)
      if (done) return
      if (attempt === 8) throw new Error(`the chooser did not take ${path}`)
    }
  }

  // Asks the window manager to close the window (_NET_CLOSE_WINDOW, what its close
  // button or Alt+F4 do), as a user would.
  async windowManagerClose() {
    await this.display.x('wmctrl', ['-i', '-c', await this.windowId()])
  }

  async netWmState() {
    const out = await this.xprop('_NET_WM_STATE')
    return out.includes('=')
      ? out
          .split('=')[1]
          .split(',')
          .map((s) => s.trim())
      : []
  }

  async geometry() {
    const out = await this.display.x('xwininfo', ['-id', await this.windowId()])
    const field = (name) => Number(new RegExp(`${name}:\\s+(-?\\d+)`).exec(out)[1])
    return {
      x: field('Absolute upper-left X'),
      y: field('Absolute upper-left Y'),
      width: field('Width'),
      height: field('Height'),
    }
  }

  // Ends the session (which closes the window) and the driver. WebDriver's session ends
  // with the page's process, and the driver then leaves the program running: a program
  // launched with `seams` is ended here, unless the session's end did.
  async close() {
    if (this.#closed) return
    this.#closed = true
    await this.#session.end().catch(() => {})
    await this.#driver.stop()
    try {
      if (this.#pid) process.kill(this.#pid)
    } catch (error) {
      if (error.code !== 'ESRCH') throw error
    }
  }
}

// An X display of its own for each test: Xvfb, optionally with a window manager, and
// the X tools that look at its windows.
import { execFile, spawn } from 'node:child_process'
import { promisify } from 'node:util'
import { stopProcess } from './programs.mjs'
import { waitFor } from './wait.mjs'

const run = promisify(execFile)

// The display number a starting Xvfb writes on descriptor 3.
function displayNumberOf(xvfb) {
  return new Promise((resolveNumber, reject) => {
    let written = ''
    let stderr = ''
    xvfb.stderr.on('data', (chunk) => (stderr += chunk))
    xvfb.stdio[3].on('data', (chunk) => {
      written += chunk
      if (written.includes('\n')) resolveNumber(Number(written.trim()))
    })
    xvfb.once('exit', (code, signal) =>
      reject(new Error(`Xvfb ended (${signal ?? code}) before it was ready: ${stderr.trim()}`)),
    )
  })
}

// The windows larger than a few pixels that the X server shows, with what xwininfo
// says of each.
async function viewableWindows(x, ids) {
  const shown = []
  for (const id of ids) {
    const info = await x('xwininfo', ['-id', id]).catch(() => '')
    const size = /Width: (\d+)[^]*Height: (\d+)/.exec(info)
    if (/Map State: IsViewable/.test(info) && size && Number(size[1]) > 16 && Number(size[2]) > 16) {
      shown.push({ id, info })
    }
  }
  return shown
}

/** Starts a display; `windowManager` adds openbox, as a desktop has one. */
export async function startDisplay({ windowManager = false, size = '1600x1000x24' } = {}) {
  // Xvfb takes the first free display number and writes it once it accepts
  // clients: a number chosen here could be taken by another test's Xvfb first.
  const xvfb = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', size, '-nolisten', 'tcp', '-noreset'], {
    stdio: ['ignore', 'ignore', 'pipe', 'pipe'],
  })
  const display = `:${await displayNumberOf(xvfb)}`
  const x = async (command, args, options = {}) => {
    const { stdout } = await run(command, args, { env: { ...process.env, DISPLAY: display }, ...options })
    return stdout
  }
  let wm
  if (windowManager) {
    wm = spawn('openbox', ['--sm-disable'], { stdio: 'ignore', env: { ...process.env, DISPLAY: display } })
    await waitFor('openbox', async () => /window id/.test(await x('xprop', ['-root', '_NET_SUPPORTING_WM_CHECK'])))
  }
  return {
    display,
    /** Runs an X tool on this display; gives what it wrote. */
    x,
    // The names of the viewable windows that have one and are larger than a few pixels
    // (the program's window, a window manager's frame has no name): a native dialog
    // would show up here.
    async visibleWindows() {
      const tree = await x('xwininfo', ['-root', '-tree'])
      const named = [...tree.matchAll(/^\s+(0x[0-9a-f]+) (".*?"):/gm)]
      const names = new Map(named.map(([, id, name]) => [id, name]))
      return (await viewableWindows(x, names.keys())).map(({ id }) => ({ id, name: names.get(id) }))
    },
    // The viewable windows larger than a few pixels that pass by the window manager, as
    // a menu that pops up does.
    async popups() {
      const tree = await x('xwininfo', ['-root', '-children'])
      const shown = await viewableWindows(
        x,
        [...tree.matchAll(/^\s+(0x[0-9a-f]+) /gm)].map(([, id]) => id),
      )
      return shown.filter(({ info }) => /Override Redirect State: yes/.test(info)).map(({ id }) => id)
    },
    async stop() {
      await stopProcess(wm)
      await stopProcess(xvfb)
    },
  }
}

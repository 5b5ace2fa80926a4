// How soon the window is ready, in the real window with the real engine, beside
// Debian's Chromium showing a simple page in an app window, measured in the same
// run on the same display. Both keep their data between starts, as a user's do: a
// first start of each fills the data and cache folders or the profile, and the
// measured starts take turns. Neither is driven while it starts, as a user's is
// not: a WebDriver session and the scripts sent through it would take turns on the
// page's thread. The test build runs a watch of its start before the page's own
// scripts and tells what it saw, and when its window drew the page, through its seam
// folder (see src/shell/test_seams.cpp).
// For the program: from the exec of its process to its first paint, to the first
// result of the restored tab, and to the editor ready (the restored code coloured
// and the caret shown). Medians of nine starts each: on a virtual machine one start
// of either can take a fifth longer than the next, and a median of five moved the
// ratio by as much. Targets: first paint and the editor ready at most 2x Chromium's
// first paint; the first restored result at most 1.0 s after exec.
import { spawn } from 'node:child_process'
import { existsSync, readFileSync, writeFileSync } from 'node:fs'
import { join } from 'node:path'
import { setTimeout as sleep } from 'node:timers/promises'
import { probeSeams, programEnvironment, startDisplay, tempDir, testProgram, waitFor } from '../tests/harness.mjs'
import { chromiumAppArgs, chromiumProgram } from './lib/chromium.mjs'
import { report } from './lib/report.mjs'

const STARTS = 9
const english = { LANGUAGE: 'en' }
const CODE = 'const greeting = "hello"\ngreeting.length\n'

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)]

// Jiffies since boot, as /proc gives process start times.
const TICKS_PER_SECOND = 100

/**
 * When the machine booted, in ms since the epoch, to about 1 ms. The kernel's btime is
 * cut to whole seconds, which would shift every time below by up to a second; the
 * uptime is cut to 10 ms, so the earliest boot it gives over a few of its steps is
 * the true one.
 */
function bootTime() {
  let earliest = Infinity
  const until = performance.now() + 50
  while (performance.now() < until) {
    const uptime = Number(readFileSync('/proc/uptime', 'utf8').split(' ')[0]) * 1000
    earliest = Math.min(earliest, Date.now() - uptime)
  }
  return earliest
}
const booted = bootTime()

/** When the process `pid` was started, in ms since the epoch (to 10 ms). */
function startedAt(pid) {
  const stat = readFileSync(`/proc/${pid}/stat`, 'utf8')
  const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ')
  return booted + (Number(fields[19]) / TICKS_PER_SECOND) * 1000
}

// Everything the page records is in ms since the epoch.
const timesScript = `(() => {
  const paint = performance.getEntriesByType('paint').find((e) => e.name === 'first-contentful-paint')
  const firstPaint = paint ? performance.timeOrigin + paint.startTime : 0
  return { pageStart: performance.timeOrigin, firstPaint, ...window.__startTimes }
})()`
// Run as the page starts, before its own scripts. A change is noted as the next frame
// after it enters the document, the one that draws it, begins; it counts once the
// window has drawn that frame, as Chromium's paint counts once shown. The page cannot
// see that: a task queued after the frame waits behind whatever was queued before
// (the editor's code after the restored result), so the window tells its drawings.
const watchScript = `
  const times = (window.__startTimes = { code: 0, result: 0, editor: 0 })
  const now = () => performance.timeOrigin + performance.now()
  const seen = new Set()
  const note = (name) => {
    seen.add(name)
    requestAnimationFrame(() => { times[name] = now() })
  }
  // The editor is ready once a token of the code has a colour of its own and the caret shows.
  const editorReady = () => {
    const editor = document.querySelector('.monaco-editor.focused')
    const caret = editor?.querySelector('.cursors-layer .cursor')
    const coloured = [...(editor?.querySelectorAll('.view-line span span') ?? [])].some((token) => !/\bmtk1\b/.test(token.className))
    return Boolean(caret && caret.offsetHeight > 0 && coloured)
  }
  const look = () => {
    if (!seen.has('code') && document.querySelector('.pane')?.textContent.includes('greeting.length')) note('code')
    if (!seen.has('result') && document.querySelector('.output .group')) note('result')
    if (!seen.has('editor') && editorReady()) note('editor')
    if (seen.size === 3) observer.disconnect()
  }
  const observer = new MutationObserver(look)
  observer.observe(document, { childList: true, subtree: true, characterData: true, attributes: true })
`

/** The test build with the seam folder `seams`, started as a user starts it: no driver. */
function startProgram(display, folders, seams) {
  const env = programEnvironment({ display, dataHome: folders.data, cacheHome: folders.cache, env: english })
  return spawn(testProgram, [`--seam-dir=${seams}`], { env, stdio: 'ignore', detached: true })
}

// The probe's signal would end a program that does not listen for it yet; it does once
// it has made the page's process.
function hasPageProcess(pid) {
  try {
    const children = readFileSync(`/proc/${pid}/task/${pid}/children`, 'utf8').trim().split(' ').filter(Boolean)
    return children.some((child) => readFileSync(`/proc/${child}/comm`, 'utf8').startsWith('WebKitWebProces'))
  } catch {
    return false
  }
}

/** Closes the program's window from its page, as its user would, and waits for its end. */
async function closeProgram(program, seams) {
  if (program.exitCode === null && program.signalCode === null) {
    const ended = new Promise((resolve) => program.once('exit', resolve))
    await probeSeams(seams, program.pid, 'window.close()').catch(() => {})
    // Its engine and page's processes are in its process group: none is left behind.
    const timer = setTimeout(() => {
      try {
        process.kill(-program.pid, 'SIGKILL')
      } catch {
        // Gone meanwhile.
      }
    }, 5000)
    await ended
    clearTimeout(timer)
  }
}

const MOMENTS = ['firstPaint', 'code', 'result', 'editor']

/** When the window drew its page (the test build's draws.json), in ms since the epoch. */
function readDraws(seams) {
  return JSON.parse(readFileSync(join(seams, 'draws.json'), 'utf8')).map((microseconds) => microseconds / 1000)
}

/**
 * The program's start: from the exec of its process to the window's first drawing
 * of its page after each moment `watchScript` saw.
 */
async function programStart(display, folders, seams) {
  const program = startProgram(display, folders, seams)
  try {
    const exec = startedAt(program.pid)
    await waitFor('the page’s process', () => hasPageProcess(program.pid))
    const shown = await waitFor(
      'the editor shown',
      async () => {
        const times = await probeSeams(seams, program.pid, timesScript)
        if (!MOMENTS.every((name) => times[name])) return null
        const draws = readDraws(seams)
        const shownAt = MOMENTS.map((name) => [name, draws.find((at) => at >= times[name])])
        return shownAt.every(([, at]) => at) ? Object.fromEntries(shownAt) : null
      },
      { timeout: 30000, interval: 100 },
    )
    return Object.fromEntries(Object.entries(shown).map(([name, at]) => [name, at - exec]))
  } finally {
    await closeProgram(program, seams)
  }
}

/** Exec to Chromium's first contentful paint of a simple page in an app window with `profile`. */
async function chromiumStart(display, page, profile) {
  const started = Date.now()
  const chromium = spawn(chromiumProgram, [...chromiumAppArgs(page, profile), '--enable-logging=stderr'], {
    env: { ...process.env, DISPLAY: display.display },
    stdio: ['ignore', 'ignore', 'pipe'],
  })
  let log = ''
  chromium.stderr.on('data', (chunk) => (log += chunk))
  try {
    const painted = await waitFor('Chromium to paint', () => Number(/FIRST-PAINT (\d+(?:\.\d+)?)/.exec(log)?.[1]), {
      timeout: 30000,
      interval: 10,
    })
    return painted - started
  } finally {
    chromium.kill('SIGKILL')
    await new Promise((resolve) => chromium.once('exit', resolve))
  }
}

const display = await startDisplay({ windowManager: true })
const folders = { data: tempDir('tessik-bench-'), cache: tempDir('tessik-bench-cache-') }
const seams = tempDir('tessik-bench-seams-')
writeFileSync(join(seams, 'start.js'), watchScript)
const page = join(tempDir('tessik-bench-page-'), 'simple.html')
writeFileSync(
  page,
  `<!doctype html><title>Simple</title><h1>A simple page</h1><p>Some text.</p>
<script>
new PerformanceObserver((list) => {
  for (const entry of list.getEntries())
    if (entry.name === 'first-contentful-paint') console.log('FIRST-PAINT ' + (performance.timeOrigin + entry.startTime))
}).observe({ type: 'paint', buffered: true })
</script>`,
)
try {
  // A first start writes the session that the measured starts restore.
  const first = startProgram(display, folders, seams)
  const sessionFile = join(folders.data, 'tessik', 'session.json')
  await waitFor('the saved session', () => existsSync(sessionFile), { timeout: 30000 })
  await waitFor('the page’s process', () => hasPageProcess(first.pid))
  await closeProgram(first, seams)
  const saved = JSON.parse(readFileSync(sessionFile, 'utf8'))
  saved.tabs = [{ ...saved.tabs[0], code: CODE }]
  writeFileSync(sessionFile, JSON.stringify(saved))

  const profile = tempDir('tessik-bench-chromium-')
  await chromiumStart(display, page, profile)
  const ours = []
  const theirs = []
  for (let i = 0; i < STARTS; i++) {
    theirs.push(await chromiumStart(display, page, profile))
    await sleep(300)
    ours.push(await programStart(display, folders, seams))
    await sleep(300)
  }
  const chromium = median(theirs)
  const at = (name) => median(ours.map((times) => times[name]))
  const anchor = 'Chromium app window’s first paint, kept profile'
  report({
    measure: 'exec to editor ready (code coloured, caret shown)',
    anchor,
    anchorValue: chromium,
    value: at('editor'),
    unit: 'ms',
    target: '<= 2x anchor',
    met: at('editor') <= 2 * chromium,
  })
  report({
    measure: 'exec to first paint',
    anchor,
    anchorValue: chromium,
    value: at('firstPaint'),
    unit: 'ms',
    target: '<= 2x anchor',
    met: at('firstPaint') <= 2 * chromium,
  })
  report({
    measure: 'exec to the first restored result',
    anchor,
    anchorValue: chromium,
    value: at('result'),
    unit: 'ms',
    target: '<= 1000 ms',
    met: at('result') <= 1000,
  })
} finally {
  await display.stop()
}

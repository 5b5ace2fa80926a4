// Idle memory of the whole program beside Debian's Chromium showing a simple page in
// an app window, measured in the same run on the same display: the private memory
// (USS: pages no other process shares, from /proc/<pid>/smaps_rollup) summed over every
// process each program started, once it has settled. Both start with a data folder or a
// profile that a first start has already filled, as a user's would be, and each is
// started a few times, in turns; the medians count. The program shows one tab.
// Target: at most 1.5x Chromium's.
import { spawn } from 'node:child_process'
import { readdirSync, readFileSync, writeFileSync } from 'node:fs'
import { join } from 'node:path'
import { setTimeout as sleep } from 'node:timers/promises'
import { dataWithSession, productProgram, programEnvironment, startDisplay, tempDir } from '../tests/harness.mjs'
import { chromiumAppArgs, chromiumProgram } from './lib/chromium.mjs'
import { report } from './lib/report.mjs'

// How long a program is left alone before it is measured, and how often it is measured then.
const SETTLE_MS = 20000
const SAMPLES = 5
const STARTS = 3
const SAMPLE_GAP_MS = 1000
const MiB = 1024 * 1024

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)]

/** Every process, with its parent, name and start time (in clock ticks since boot). */
function processes() {
  const list = []
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue
    try {
      const stat = readFileSync(`/proc/${name}/stat`, 'utf8')
      // The name stands in parentheses and may hold any character; the fields follow the last ')'.
      const close = stat.lastIndexOf(')')
      const fields = stat.slice(close + 2).split(' ')
      const cmdline = readFileSync(`/proc/${name}/cmdline`, 'utf8').split('\0').join(' ')
      list.push({
        pid: Number(name),
        ppid: Number(fields[1]),
        started: Number(fields[19]),
        name: stat.slice(stat.indexOf('(') + 1, close),
        cmdline,
      })
    } catch {
      // It ended meanwhile.
    }
  }
  return list
}

function shows(pid, display) {
  try {
    return readFileSync(`/proc/${pid}/environ`, 'utf8').split('\0').includes(`DISPLAY=${display}`)
  } catch {
    return false
  }
}

/**
 * The program started as `root` on `display`, which nothing else uses meanwhile: `root`,
 * its descendants, and the processes it started that left them (Chromium's crash
 * handlers detach themselves), known by the display they were started for.
 */
function programProcesses(root, display) {
  const all = processes()
  const found = all.filter((p) => p.pid === root)
  if (found.length === 0) return found
  for (let i = 0; i < found.length; i++) found.push(...all.filter((p) => p.ppid === found[i].pid))
  const detached = all.filter((p) => p.started >= found[0].started && !found.includes(p) && shows(p.pid, display))
  return [...found, ...detached]
}

/** The process's private memory in bytes; 0 once it has ended. */
function uss(pid) {
  try {
    const rollup = readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8')
    let kB = 0
    for (const [, value] of rollup.matchAll(/^Private_(?:Clean|Dirty|Hugetlb):\s+(\d+) kB/gm)) kB += Number(value)
    return kB * 1024
  } catch {
    return 0
  }
}

/** The program's private memory by part, `part` naming each process's; medians of a few samples. */
async function measure(root, display, part) {
  const samples = []
  for (let i = 0; i < SAMPLES; i++) {
    if (i > 0) await sleep(SAMPLE_GAP_MS)
    const parts = {}
    for (const p of programProcesses(root, display)) {
      const name = part(p)
      parts[name] = (parts[name] ?? 0) + uss(p.pid)
    }
    samples.push(parts)
  }
  return medianOf(samples.map((parts) => ({ total: Object.values(parts).reduce((a, b) => a + b, 0), parts })))
}

/** The median total of several measures, and the median of each part. */
function medianOf(measures) {
  const names = [...new Set(measures.flatMap((m) => Object.keys(m.parts)))]
  return {
    total: median(measures.map((m) => m.total)),
    parts: Object.fromEntries(names.map((name) => [name, median(measures.map((m) => m.parts[name] ?? 0))])),
  }
}

/** Starts `command`, leaves it alone to settle, measures it, and ends it with its tree. */
async function settled(command, args, env, part) {
  const child = spawn(command, args, { env, stdio: 'ignore', detached: true })
  try {
    await sleep(SETTLE_MS)
    return await measure(child.pid, env.DISPLAY, part)
  } finally {
    try {
      process.kill(-child.pid, 'SIGKILL')
    } catch {
      // Already gone.
    }
    await sleep(500)
  }
}

// Chromium's parts by the kind of process: the browser, renderers, the GPU process, ...
function chromiumPart(p) {
  return /--type=([\w-]+)/.exec(p.cmdline)?.[1] ?? /ptype=([\w-]+)/.exec(p.cmdline)?.[1] ?? 'browser'
}

// The program's parts by what each process is.
function tessikPart(p) {
  if (p.name.startsWith('WebKitWebProces')) return 'web process'
  if (p.name.startsWith('WebKitNetworkPr')) return 'network process'
  if (p.cmdline.includes('kernel.mjs')) return 'engine'
  if (p.name === 'node' || p.cmdline.includes('/node ')) return 'run processes'
  if (p.name.startsWith('tessik')) return 'host'
  return 'other'
}

const display = await startDisplay({ windowManager: true })
try {
  const page = join(tempDir('tessik-bench-page-'), 'simple.html')
  writeFileSync(page, '<!doctype html><title>Simple</title><h1>A simple page</h1><p>Some text.</p>')
  const profile = tempDir('tessik-bench-chromium-')
  const chromiumArgs = chromiumAppArgs(page, profile)
  const dataHome = dataWithSession({ tabs: [{ id: 'one', code: 'const greeting = "hello"\ngreeting.length\n' }] })
  const tessikEnv = programEnvironment({ display, dataHome, env: { LANGUAGE: 'en' } })
  const chromiumEnv = { ...process.env, DISPLAY: display.display }

  // First starts fill the profile and the data folder that the measured starts keep.
  await settled(chromiumProgram, chromiumArgs, chromiumEnv, () => 'all')
  await settled(productProgram, [], tessikEnv, tessikPart)
  const chromiumStarts = []
  const tessikStarts = []
  for (let i = 0; i < STARTS; i++) {
    chromiumStarts.push(await settled(chromiumProgram, chromiumArgs, chromiumEnv, chromiumPart))
    tessikStarts.push(await settled(productProgram, [], tessikEnv, tessikPart))
  }
  const chromium = medianOf(chromiumStarts)
  const tessik = medianOf(tessikStarts)

  const mib = (bytes) => bytes / MiB
  const parts = (measured) =>
    Object.entries(measured.parts)
      .sort((a, b) => b[1] - a[1])
      .map(([name, bytes]) => `${name} ${mib(bytes).toFixed(0)}`)
      .join(', ')
  console.log(`Chromium, a simple page in an app window: ${mib(chromium.total).toFixed(0)} MiB (${parts(chromium)})`)
  console.log(`Tessik, one tab: ${mib(tessik.total).toFixed(0)} MiB (${parts(tessik)})`)
  const ratio = tessik.total / chromium.total
  report({
    measure: 'idle memory, one tab, all processes (USS)',
    anchor: 'Chromium app window, kept profile, a simple page',
    anchorValue: Number(mib(chromium.total).toFixed(0)),
    value: Number(mib(tessik.total).toFixed(0)),
    unit: 'MiB',
    target: '<= 1.5x anchor',
    met: ratio <= 1.5,
  })
} finally {
  await display.stop()
}

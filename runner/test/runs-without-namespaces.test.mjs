// Runs where the kernel refuses namespaces, as in a chroot: the run launcher
// keeps their code from the engine, the host and the launcher itself, and
// nothing they start outlives them.
import { test } from 'node:test'
import assert from 'node:assert/strict'
import { readFileSync } from 'node:fs'
import { kernelModes, namespacesRefused, startEngine } from './engine-process.mjs'
import { assertEngineServes, bystander, eventually, processesRunning, startRun } from './run-driver.mjs'

const refused = await namespacesRefused()
const CANNOT_REFUSE = !refused && 'refusing namespaces needs root'
// Time enough for every case; an engine that stopped answering fails here.
const TIMEOUT_MS = 120_000

/** The process group of a process, from /proc. */
function groupOf(pid) {
  const stat = readFileSync(`/proc/${pid}/stat`, 'utf8')
  return Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[2])
}

/** Code that sends `signal` to `target`, but not if a harmless probe reached it: that would harm the machine. */
const sendSignal = (target, signal) =>
  `let reached = true\ntry { process.kill(${target}, 0) } catch { reached = false }\nif (reached) throw new Error('reached ${target}')\nprocess.kill(${target}, '${signal}')`

const INJECTED = JSON.stringify({ op: 'rpc', ref: 'injected', method: 'readLog', params: {} }) + '\n'

test(
  'a run reaches neither the engine nor the host nor their descriptors',
  { skip: CANNOT_REFUSE, timeout: TIMEOUT_MS },
  async (t) => {
    const engine = await startEngine({ prefix: refused })
    t.after(() => engine.child.kill('SIGKILL'))
    const ids = { engine: engine.child.pid, group: groupOf(engine.child.pid), host: process.pid }
    const cases = [
      ['signals every process it may', sendSignal(-1, 'SIGKILL'), /^Error: kill EPERM$/],
      ['kills the engine', sendSignal(ids.engine, 'SIGKILL'), /^Error: kill EPERM$/],
      ["kills the engine's group", sendSignal(-ids.group, 'SIGKILL'), /^Error: kill EPERM$/],
      ['stops the engine', sendSignal(ids.engine, 'SIGSTOP'), /^Error: kill EPERM$/],
      ["stops the engine's group", sendSignal(-ids.group, 'SIGSTOP'), /^Error: kill EPERM$/],
      ['kills the host', sendSignal(ids.host, 'SIGKILL'), /^Error: kill EPERM$/],
      ['kills its launcher', sendSignal('process.ppid', 'SIGKILL'), /^Error: kill EPERM$/],
      [
        "writes a request into the engine's input",
        `require('node:fs').writeFileSync('/proc/${ids.engine}/fd/0', ${JSON.stringify(INJECTED)})`,
        /^Error: (EACCES|ENXIO)/,
      ],
      [
        "reads the engine's output",
        `require('node:fs').readFileSync('/proc/${ids.engine}/fd/1')`,
        /^Error: (EACCES|ENXIO)/,
      ],
      [
        "writes into each of the engine's descriptors",
        `const fs = require('node:fs')\nconst opened = fs.readdirSync('/proc/${ids.engine}/fd').filter((fd) => { try { fs.closeSync(fs.openSync('/proc/${ids.engine}/fd/' + fd, 'w')); return true } catch { return false } })\nif (opened.length > 0) throw new Error('opened ' + opened)`,
        null,
      ],
    ]
    for (const [name, code, refusal] of cases) {
      const other = bystander(engine)
      const events = await startRun(engine, code, { tab: 'hostile' }).done
      const errors = events.filter((e) => e.kind === 'error').map((e) => e.text)
      if (refusal) assert.match(errors.join('\n'), refusal, name)
      else assert.deepEqual(errors, [], name)
      await assertEngineServes(engine, other)
    }
    assert.ok(!engine.lines.some((line) => line.includes('injected')), 'the injected request went unanswered')
    assert.match((await engine.call('readLog')).text, /in the run launcher/)
  },
)

let marks = 0
/** A sleep's argument that no other process has: a number of seconds far above any case's length. */
const marked = () => `${5000 + ++marks}.${process.pid}`

test('a detached child and a setsid grandchild end with the run', { timeout: TIMEOUT_MS }, async (t) => {
  const endings = [
    ['the run is stopped', (engine) => engine.send({ op: 'stop', tab: 'leaver' })],
    ['the engine ends', (engine) => engine.end()],
    ['the engine is killed', (engine) => engine.child.kill('SIGKILL')],
  ]
  for (const mode of await kernelModes()) {
    await t.test(mode.name, { skip: mode.skip }, async (t) => {
      for (const [name, end] of endings) {
        const sleepers = [
          ['sleep', marked()],
          ['sleep', marked()],
        ]
        // A failing case leaves nothing running either.
        t.after(() => sleepers.flatMap(processesRunning).forEach((pid) => process.kill(pid, 'SIGKILL')))
        const engine = await startEngine({ prefix: mode.prefix })
        t.after(() => engine.child.kill('SIGKILL'))
        const [[, detached], [, grandchild]] = sleepers
        startRun(
          engine,
          `const { spawn } = require('node:child_process')\nspawn('sleep', ['${detached}'], { stdio: 'ignore', detached: true }).unref()\nspawn('sh', ['-c', 'setsid sleep ${grandchild} &'], { stdio: 'ignore' })\nawait new Promise(() => {})`,
          { tab: 'leaver' },
        )
        await eventually(() => sleepers.every((args) => processesRunning(args).length === 1), 10_000)
        await end(engine)
        await eventually(() => sleepers.every((args) => processesRunning(args).length === 0), 10_000).catch(() =>
          assert.fail(`${name}: ${sleepers.flatMap(processesRunning).length} processes left`),
        )
        engine.child.kill('SIGKILL')
      }
    })
  }
})

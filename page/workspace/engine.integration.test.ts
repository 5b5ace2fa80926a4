// A tab and a workspace driven through the page's engine client against the
// real engine, which stands in for the desktop host's line relay over a pipe.
import { spawn, type ChildProcess } from 'node:child_process'
import { mkdtempSync, rmSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { createInterface } from 'node:readline'
import { fileURLToPath } from 'node:url'
import { afterEach, describe, expect, it, vi } from 'vitest'
import { createEngineClient, type EngineClient } from '../shell/engine-client'
import type { Clock } from '../shell/clock'
import type { HostBridge } from '../shell/host'
import { translate, translateMessage } from '../shell/i18n.svelte'
import { runOptions, settingsDefaults } from '../shell/settings.svelte'
import { fakeWorkspace, pageChannels } from '../test/fakes'
import type { TabServices } from './model'
import { Tab } from './tab.svelte'
import { Environment } from './environment.svelte'
import { Sequence } from './sequence'

const kernelPath = fileURLToPath(new URL('../../runner/kernel.mjs', import.meta.url))

interface Engine {
  child: ChildProcess
  client: EngineClient
  raised: unknown[]
  dataHome: string
}

const running: { child: ChildProcess; dataHome: string }[] = []

afterEach(async () => {
  for (const { child, dataHome } of running.splice(0)) {
    // The data folder goes only once its engine has stopped writing to it.
    if (child.exitCode === null && child.signalCode === null) {
      const exited = new Promise((resolve) => child.once('exit', resolve))
      child.kill('SIGKILL')
      await exited
    }
    rmSync(dataHome, { recursive: true, force: true, maxRetries: 3 })
  }
})

/** Starts the engine with its own data folder and relays its lines as the host does. */
function startEngine(dataHome = mkdtempSync(join(tmpdir(), 'tessik-engine-'))): Engine {
  const child = spawn(process.execPath, [kernelPath], {
    env: { ...process.env, XDG_DATA_HOME: dataHome, HOME: dataHome },
    stdio: ['pipe', 'pipe', 'ignore'],
  })
  running.push({ child, dataHome })
  const handlers = new Set<(payload: unknown) => void>()
  const lines = createInterface({ input: child.stdout! })
  lines.on('line', (line) => handlers.forEach((handler) => handler(line)))
  // The host announces the loss once the engine's output has ended.
  lines.on('close', () => handlers.forEach((handler) => handler('{"ev":"lost"}')))
  // A line written to an engine that has just died fails, as the host's write does.
  child.stdin!.on('error', () => {})
  const host: HostBridge = {
    async invoke(command, args) {
      if (command !== 'kernel_send' || !child.stdin!.writable) throw new Error('the engine is not running')
      const line = `${(args as { line: string }).line}\n`
      await new Promise<void>((resolve, reject) =>
        child.stdin!.write(line, (error) => (error ? reject(error) : resolve())),
      )
    },
    async listen(event, handler) {
      if (event === 'kernel') handlers.add(handler)
      return () => handlers.delete(handler)
    },
  }
  const raised: unknown[] = []
  const client = createEngineClient({ host, translate, translateMessage, raise: (error) => raised.push(error) })
  return { child, client, raised, dataHome }
}

function tabServices(engine: Engine): TabServices {
  const settings = { ...settingsDefaults, autoRun: false }
  const clock: Clock = {
    now: () => Date.now(),
    setTimeout: (callback, ms) => setTimeout(callback, ms),
    clearTimeout: (handle) => clearTimeout(handle),
    requestFrame: (callback) => setTimeout(callback, 16) as unknown as number,
    cancelFrame: (handle) => clearTimeout(handle),
  }
  return {
    sendToKernel: engine.client.sendToKernel,
    settings,
    runOptions: () => runOptions(settings),
    languageTag: () => 'en',
    translate,
    environment: new Environment(),
    clock,
    randomUUID: () => crypto.randomUUID(),
    entrySeq: new Sequence(0),
    runSeq: new Sequence(Date.now()),
    pageChannel: pageChannels(clock),
  }
}

/** A tab whose run events come from the engine, as the workspace routes them. */
function engineTab(engine: Engine, code: string): Tab {
  const tab = new Tab({ code }, tabServices(engine))
  engine.client.onKernelEvent((event) => {
    if (event.tab === tab.id) tab.receive(event)
  })
  engine.client.onKernelLost(() => tab.lose())
  return tab
}

const waitLong = { timeout: 20_000, interval: 20 }

describe('runs in the real engine', () => {
  it('runs the welcome program and shows its values once it is done', async () => {
    const engine = startEngine()
    const tab = engineTab(engine, translate('welcome'))
    tab.run()
    await vi.waitFor(() => expect(tab.running).toBe(false), waitLong)
    await vi.waitFor(() => expect(tab.entries.length).toBeGreaterThan(0))
    const lines = tab.entries.map((entry) => entry.line)
    expect(lines).toEqual(expect.arrayContaining([4, 6]))
    expect(tab.errors).toEqual([])
    expect(engine.raised).toEqual([])
  }, 30_000)

  it('gives a running tab the loss entry when the engine is killed', async () => {
    const engine = startEngine()
    const tab = engineTab(engine, 'await new Promise((ok) => setTimeout(ok, 60_000))')
    tab.run()
    // Let the run start in the engine before it goes.
    await new Promise((resolve) => setTimeout(resolve, 500))
    expect(tab.running).toBe(true)
    engine.child.kill('SIGKILL')
    await vi.waitFor(() => expect(tab.entries.map((entry) => entry.key)).toContain('lost'), waitLong)
    expect(tab.entries.at(-1)).toMatchObject({ kind: 'error', line: null, msg: { id: 'engineLost' } })
    expect(tab.running).toBe(false)
  }, 30_000)
})

describe('the session kept by the real engine', () => {
  /** A workspace whose requests and run events go to the engine. */
  function engineWorkspace(engine: Engine) {
    const fakes = fakeWorkspace()
    Object.assign(fakes.services, {
      callKernel: engine.client.callKernel,
      onKernelEvent: engine.client.onKernelEvent,
      onKernelLost: engine.client.onKernelLost,
    })
    fakes.services.tab.sendToKernel = engine.client.sendToKernel
    return fakes
  }

  it('saves the session and loads it back at the next start', async () => {
    const first = startEngine()
    const before = engineWorkspace(first)
    await before.workspace.load()
    expect(before.workspace.tabs.map((tab) => tab.code)).toEqual([translate('welcome')])
    before.workspace.add(before.workspace.makeTab({ code: 'second', name: 'Two', runtime: 'browser' }))
    before.workspace.env = [{ key: 'A', value: '1' }]
    before.settings.vim = true
    expect(await before.workspace.flushBeforeClose()).toBe(true)
    first.child.stdin!.end()

    const after = engineWorkspace(startEngine(first.dataHome))
    await after.workspace.load()
    expect(after.workspace.snapshot()).toEqual(before.workspace.snapshot())
    expect(after.dialogs.asked).toEqual([])
  }, 30_000)
})

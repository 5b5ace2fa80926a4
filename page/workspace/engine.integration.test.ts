// A workspace driven through the page's engine client against the
// real engine, which stands in for the desktop host's line relay over a pipe.
import { spawn, type ChildProcess } from 'node:child_process'
import { mkdtempSync, rmSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { createInterface } from 'node:readline'
import { fileURLToPath } from 'node:url'
import { afterEach, describe, expect, it } from 'vitest'
import { createEngineClient, type EngineClient } from '../shell/engine-client'
import type { HostBridge } from '../shell/host'
import { translate, translateMessage } from '../shell/i18n.svelte'
import { fakeWorkspace } from './fakes'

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
  const host: HostBridge = {
    async invoke(command, args) {
      if (command !== 'kernel_send' || !child.stdin!.writable) throw new Error('the engine is not running')
      child.stdin!.write(`${(args as { line: string }).line}\n`)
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

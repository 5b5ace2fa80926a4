import { describe, expect, it, vi } from 'vitest'
import { createEngineClient, type EngineMessage } from './engine-client'
import type { HostBridge } from './host'

const texts = {
  engineDown: 'down',
  engineRestarted: 'restarted',
  engineUnreachable: 'unreachable',
}

// A host that records sent lines and lets the test deliver engine lines.
function fakeHost() {
  const lines: Record<string, unknown>[] = []
  let deliver: (payload: unknown) => void = () => {}
  const host: HostBridge & { failSend?: string } = {
    async invoke(command, args) {
      if (command !== 'kernel_send') throw new Error(`unexpected ${command}`)
      if (host.failSend) throw new Error(host.failSend)
      lines.push(JSON.parse((args as { line: string }).line))
    },
    async listen(event, handler) {
      if (event !== 'kernel') throw new Error(`unexpected ${event}`)
      deliver = handler
      return () => {}
    },
  }
  const send = (message: unknown) => deliver(typeof message === 'string' ? message : JSON.stringify(message))
  return { host, lines, send }
}

function setup(host: HostBridge | null) {
  const raised: unknown[] = []
  const client = createEngineClient({
    host,
    translate: (key) => texts[key],
    translateMessage: (msg, fallback) =>
      (msg as { id?: string } | undefined)?.id === 'eNotFound' ? 'File or directory not found.' : fallback,
    raise: (error) => raised.push(error),
    random: () => 0.5,
  })
  return { client, raised }
}

async function inHost() {
  const fake = fakeHost()
  const { client, raised } = setup(fake.host)
  await client.kernelReady
  return { ...fake, client, raised }
}

describe('engine requests', () => {
  it('numbers requests from 1 under the page prefix and sends the rpc fields in order', async () => {
    const { client, lines } = await inHost()
    void client.callKernel('about')
    void client.callKernel('readFile', { path: '/a' })
    await vi.waitFor(() => expect(lines).toHaveLength(2))
    expect(JSON.stringify(lines[0])).toBe('{"op":"rpc","ref":"i:1","method":"about","params":{}}')
    expect(lines[1]).toEqual({ op: 'rpc', ref: 'i:2', method: 'readFile', params: { path: '/a' } })
  })

  it.each([
    ['a result', { result: { node: 'v20' } }, { value: { node: 'v20' } }],
    ['no result', {}, { value: undefined }],
    ['an empty error', { error: '' }, { error: '' }],
    ['a null error', { error: null }, { error: 'null' }],
    ['an error object', { error: { code: 1 } }, { error: '{"code":1}' }],
    ['a result and an error', { result: 1, error: 'bad' }, { error: 'bad' }],
    ['a catalogue msg', { error: 'ENOENT x', msg: { id: 'eNotFound' } }, { error: 'File or directory not found.' }],
    ['an unknown msg', { error: 'raw', msg: { id: 'zzz' } }, { error: 'raw' }],
  ])('settles a reply with %s', async (_, reply, outcome) => {
    const { client, send } = await inHost()
    const answer = client.callKernel('about')
    await Promise.resolve()
    send({ ev: 'rpc', ref: 'i:1', ...reply })
    if ('value' in outcome) await expect(answer).resolves.toEqual(outcome.value)
    else await expect(answer).rejects.toThrow(new Error(outcome.error))
  })

  it('hands a line to the host at once once listening, before anything the page does next', async () => {
    const { client, lines } = await inHost()
    void client.sendToKernel({ op: 'stop', tab: 't' })
    expect(lines).toEqual([{ op: 'stop', tab: 't' }])
  })

  it('lets the first reply win and drops unknown refs', async () => {
    const { client, send, raised } = await inHost()
    const answer = client.callKernel('about')
    const listener = vi.fn()
    client.onKernelEvent(listener)
    send({ ev: 'rpc', ref: 'nope:1', result: 'stray' })
    send({ ev: 'rpc', ref: 'i:1', result: 'first' })
    send({ ev: 'rpc', ref: 'i:1', error: 'second' })
    await expect(answer).resolves.toBe('first')
    expect(listener).not.toHaveBeenCalled()
    expect(raised).toEqual([])
  })

  it('fails a request whose line the host refuses, with the engine-down text', async () => {
    const { client, host, send } = await inHost()
    host.failSend = 'the engine is not running'
    await expect(client.callKernel('about')).rejects.toThrow(new Error('down'))
    await expect(client.sendToKernel({ op: 'stop', tab: 't' })).rejects.toThrow(new Error('down'))
    // The failed request is forgotten: a late reply for it is dropped.
    send({ ev: 'rpc', ref: 'i:1', result: 1 })
  })
})

describe('engine events', () => {
  it('hands run events to every listener once, in subscription order, until unsubscribed', async () => {
    const { client, send } = await inHost()
    const calls: string[] = []
    const first = (message: EngineMessage) => calls.push(`first ${message.ev}`)
    client.onKernelEvent(first)
    client.onKernelEvent(first)
    const stop = client.onKernelEvent((message) => calls.push(`second ${message.ev}`))
    send({ ev: 'entry', tab: 't', runId: 1 })
    stop()
    send({ ev: 'done', tab: 't', runId: 1 })
    expect(calls).toEqual(['first entry', 'second entry', 'first done'])
  })

  it.each([
    ['text that is not JSON', 'not json'],
    ['an empty line', ''],
    ['a JSON value that is not an object', 'null'],
    ['a JSON array', '[1]'],
  ])('raises %s as a page error and goes on', async (_, line) => {
    const { client, send, raised } = await inHost()
    const listener = vi.fn()
    client.onKernelEvent(listener)
    send(line)
    send({ ev: 'done' })
    expect(raised).toHaveLength(1)
    expect(raised[0]).toBeInstanceOf(Error)
    expect(listener).toHaveBeenCalledTimes(1)
  })

  it('keeps dispatching when a listener throws', async () => {
    const { client, send, raised } = await inHost()
    const boom = new Error('listener failed')
    const after = vi.fn()
    client.onKernelEvent(() => {
      throw boom
    })
    client.onKernelEvent(after)
    send({ ev: 'entry' })
    expect(after).toHaveBeenCalled()
    expect(raised).toEqual([boom])
  })

  it('on loss runs the loss listeners before failing every waiting request', async () => {
    const { client, send } = await inHost()
    const order: string[] = []
    client.onKernelLost(() => order.push('lost'))
    const requests = [client.callKernel('a' as 'fonts'), client.callKernel('b' as 'fonts')].map((request) =>
      request.catch((error: Error) => order.push(error.message)),
    )
    await Promise.resolve()
    const events = vi.fn()
    client.onKernelEvent(events)
    send({ ev: 'lost' })
    await Promise.all(requests)
    expect(order).toEqual(['lost', 'restarted', 'restarted'])
    expect(events).not.toHaveBeenCalled()
    // A reply after the loss finds nothing waiting.
    send({ ev: 'rpc', ref: 'i:1', result: 1 })
  })

  it('is online in the desktop host and says so once', async () => {
    const { client } = await inHost()
    const offline = vi.fn()
    client.onOffline(offline)
    expect(client.inDesktopHost).toBe(true)
    expect(offline.mock.calls).toEqual([[false]])
  })

  it('goes offline at a loss until the host takes a line again', async () => {
    const { client, send, lines } = await inHost()
    const offline = vi.fn()
    client.onOffline(offline)
    send({ ev: 'lost' })
    await vi.waitFor(() => expect(offline.mock.calls).toEqual([[false], [true], [false]]))
    expect(lines).toEqual([{ op: 'stop', tab: '' }])
  })

  it('stays offline after a loss when no engine took its place, until a send gets through', async () => {
    const { client, send, host } = await inHost()
    const offline = vi.fn()
    client.onOffline(offline)
    host.failSend = 'the engine is not running'
    send({ ev: 'lost' })
    await expect(client.sendToKernel({ op: 'stop', tab: 't' })).rejects.toThrow(new Error('down'))
    expect(offline.mock.calls).toEqual([[false], [true]])
    host.failSend = undefined
    await client.sendToKernel({ op: 'stop', tab: 't' })
    expect(offline.mock.calls).toEqual([[false], [true], [false]])
  })

  it('fails every send when the subscription to engine lines fails', async () => {
    const host: HostBridge = {
      invoke: vi.fn(),
      listen: () => Promise.reject(new Error('listen refused')),
    }
    const { client } = setup(host)
    await expect(client.kernelReady).rejects.toThrow('listen refused')
    await expect(client.callKernel('about')).rejects.toThrow('listen refused')
    expect(host.invoke).not.toHaveBeenCalled()
  })
})

describe('outside the desktop host', () => {
  it('is offline from the start and fails every request as unreachable', async () => {
    const { client } = setup(null)
    const lost = vi.fn()
    client.onKernelLost(lost)
    await client.kernelReady
    const offline = vi.fn()
    client.onOffline(offline)
    expect(client.inDesktopHost).toBe(false)
    expect(offline.mock.calls).toEqual([[true]])
    await expect(client.callKernel('about')).rejects.toThrow(new Error('unreachable'))
    await expect(client.sendToKernel({ op: 'stop', tab: 't' })).rejects.toThrow(new Error('unreachable'))
    expect(lost).not.toHaveBeenCalled()
  })
})

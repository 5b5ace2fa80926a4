import { afterEach, describe, expect, it, vi } from 'vitest'

afterEach(() => {
  vi.unstubAllGlobals()
  vi.resetModules()
})

async function hostModuleWith(tessikHost: unknown) {
  vi.stubGlobal('tessikHost', tessikHost)
  vi.resetModules()
  return import('./host')
}

describe('host door', () => {
  it('is closed outside the desktop host', async () => {
    const host = await hostModuleWith(undefined)
    expect(host.hostBridge).toBeNull()
    expect(host.desktopHost).toBeNull()
    await expect(host.invoke('kernel_send', { line: '{}' })).rejects.toThrow('not present')
  })

  it.each([
    [
      'a plain text',
      'Command plugin:dialog|message not allowed by ACL',
      'Command plugin:dialog|message not allowed by ACL',
    ],
    ['an Error', new Error('the engine is not running'), 'the engine is not running'],
    ['nothing', undefined, 'undefined'],
  ])('turns a rejection with %s into an Error', async (_, failure, message) => {
    const host = await hostModuleWith({
      invoke: () => Promise.reject(failure),
      listen: () => Promise.reject(failure),
    })
    for (const call of [host.desktopHost!.invoke('x'), host.desktopHost!.listen('kernel', () => {})]) {
      const error = await call.catch((e: unknown) => e)
      expect(error).toBeInstanceOf(Error)
      expect((error as Error).message).toBe(message)
    }
  })

  it('passes answers and payloads through unchanged', async () => {
    const unlisten = () => {}
    const handler = vi.fn()
    const host = await hostModuleWith({
      invoke: async (command: string, args: object) => ({ command, args }),
      listen: async (_event: string, h: (payload: unknown) => void) => (h('{"ev":"done"}'), unlisten),
    })
    await expect(host.desktopHost!.invoke('plugin:window|is_fullscreen', { a: 1 })).resolves.toEqual({
      command: 'plugin:window|is_fullscreen',
      args: { a: 1 },
    })
    await expect(host.desktopHost!.listen('kernel', handler)).resolves.toBe(unlisten)
    expect(handler).toHaveBeenCalledWith('{"ev":"done"}')
  })
})

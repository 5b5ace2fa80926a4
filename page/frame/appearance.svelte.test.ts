// @vitest-environment happy-dom
import { afterEach, describe, expect, it, vi } from 'vitest'
import { flushSync } from 'svelte'
import { settings, settingsDefaults } from '../shell/settings.svelte'
import type { Workspace } from '../workspace/workspace.svelte'

const invoke = vi.hoisted(() => vi.fn((_command: string, _args?: unknown) => Promise.resolve()))
vi.mock('../shell/host', () => ({ desktopHost: { invoke, listen: vi.fn() } }))
// happy-dom draws no canvas: the colours the look reads are stood in for.
vi.mock('./hostLook', async (original) => ({
  ...(await original<typeof import('./hostLook')>()),
  documentColours: (tokens: readonly string[]) => tokens.map(() => '#102030'),
}))

const { followAppearance } = await import('./appearance.svelte')

const looksTold = () => invoke.mock.calls.filter(([command]) => command === 'set_host_look')

afterEach(() => {
  Object.assign(settings, settingsDefaults)
  invoke.mockClear()
})

describe('the appearance', () => {
  it('tells the host its look once at start, and again only when the theme or the language changes', async () => {
    const workspace = $state({ ready: false }) as Workspace
    const stop = $effect.root(() => followAppearance(workspace))
    flushSync()
    await vi.waitFor(() => expect(looksTold()).toHaveLength(1))

    workspace.ready = true
    flushSync()
    await Promise.resolve()
    flushSync()
    expect(looksTold()).toHaveLength(1)

    settings.theme = 'vantro-light'
    await vi.waitFor(() => expect(looksTold()).toHaveLength(2))
    expect(document.documentElement.style.colorScheme).toBe('light')

    settings.language = 'es'
    flushSync()
    expect(looksTold()).toHaveLength(3)
    expect(document.documentElement.lang).toBe('es')
    const look = looksTold()[2][1] as { texts: { ok: string }; colors: { text: string } }
    expect(look.texts.ok).toBe('Aceptar')
    expect(look.colors.text).toBe('#102030')
    stop()
  })
})

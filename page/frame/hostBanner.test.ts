import { describe, expect, it, vi } from 'vitest'
import { bannerLook, hexColour, tellHostBanner } from './hostBanner'

describe('the host’s banner', () => {
  const look = bannerLook(
    (key) => `<${key}>`,
    (token) => `colour of ${token}`,
  )

  it('gets the catalogue’s texts and the theme’s colours by the names the host knows', () => {
    expect(look).toEqual({
      title: '<stuckTitle>',
      text: '<stuckText>',
      wait: '<wait>',
      terminate: '<terminate>',
      colors: {
        panel: 'colour of --panel',
        text: 'colour of --fg',
        border: 'colour of --line-strong',
        error: 'colour of --c-error',
        accent: 'colour of --accent',
      },
    })
    expect([hexColour([215, 20, 26, 255]), hexColour(new Uint8ClampedArray([0, 5, 255, 0]))]).toEqual([
      '#d7141a',
      '#0005ff',
    ])
  })

  it('is told through the host, and not at all outside it', async () => {
    const invoke = vi.fn(() => Promise.reject(new Error('refused')))
    const lookUp = vi.fn(() => look)
    tellHostBanner(null, lookUp)
    expect(lookUp).not.toHaveBeenCalled()
    tellHostBanner({ invoke, listen: vi.fn() }, lookUp)
    expect(invoke).toHaveBeenCalledWith('set_stuck_banner', look)
    await Promise.resolve()
  })
})

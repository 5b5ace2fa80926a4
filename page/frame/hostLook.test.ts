import { describe, expect, it, vi } from 'vitest'
import { fontFamilies, fontFiles, hexColour, hostLook, panesBox, tellHostLook } from './hostLook'

describe('the look of the host’s widgets', () => {
  const font = { families: ['Face'], size: 14, files: ['/assets/face.woff2'] }
  const look = hostLook(
    (key) => `<${key}>`,
    (tokens) => tokens.map((token) => `colour of ${token}`),
    font,
  )

  it('gets the catalogue’s texts and the theme’s colours by the names the host knows', () => {
    expect(look).toEqual({
      texts: {
        stuckTitle: '<stuckTitle>',
        stuckText: '<stuckText>',
        wait: '<wait>',
        terminate: '<terminate>',
        pageSays: '<pageSays>',
        ok: '<ok>',
        cancel: '<cancel>',
        stopPageDialogs: '<stopPageDialogs>',
      },
      colors: {
        background: 'colour of --bg',
        panel: 'colour of --panel',
        text: 'colour of --fg',
        dim: 'colour of --dim',
        line: 'colour of --line',
        border: 'colour of --line-strong',
        error: 'colour of --c-error',
        accent: 'colour of --accent',
        focus: 'colour of --focus',
      },
      font,
    })
    expect([hexColour([215, 20, 26, 255]), hexColour(new Uint8ClampedArray([0, 5, 255, 0]))]).toEqual([
      '#d7141a',
      '#0005ff',
    ])
  })

  it.each([
    [
      '"Bricolage Grotesque Variable", system-ui, sans-serif',
      ['Bricolage Grotesque Variable', 'system-ui', 'sans-serif'],
    ],
    ["'A, B' ,  C", ['A, B', 'C']],
    ['"Say \\"hi\\""', ['Say "hi"']],
    ['', []],
  ])('reads the families of %j', (list, families) => {
    expect(fontFamilies(list)).toEqual(families)
  })

  it('hands the page’s own files of the first family, not inlined ones nor another family’s', () => {
    const rule = (family: string, src: string) => ({
      style: { getPropertyValue: (property: string) => (property === 'font-family' ? family : src) },
    })
    const rules = [
      rule('"Face"', 'url("/assets/face-latin.woff2") format("woff2")'),
      rule('Other', 'url(/assets/other.woff2) format("woff2")'),
      rule('"Face"', 'url(data:font/woff2;base64,AAAA) format("woff2"), url(/assets/face-ext.woff) format("woff")'),
      rule('"Face"', 'url("/assets/face-latin.woff2") format("woff2")'),
    ]
    expect(fontFiles(rules, 'Face')).toEqual(['/assets/face-latin.woff2', '/assets/face-ext.woff'])
  })

  it('places the panes by their distances from the view’s edges', () => {
    const box = { left: 68, top: 45.4, right: 1000, bottom: 690.6 } as DOMRectReadOnly
    expect(panesBox(box, 1100, 720)).toEqual({ left: 68, top: 45, right: 100, bottom: 29 })
  })

  it('is told through the host, and not at all outside it', async () => {
    const invoke = vi.fn(() => Promise.reject(new Error('refused')))
    const lookUp = vi.fn(() => look)
    tellHostLook(null, lookUp)
    expect(lookUp).not.toHaveBeenCalled()
    tellHostLook({ invoke, listen: vi.fn() }, lookUp)
    expect(invoke).toHaveBeenCalledWith('set_host_look', look)
    await Promise.resolve()
  })
})

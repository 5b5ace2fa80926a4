// The host draws a few things in the page's stead while the page's process cannot: its
// not-responding banner, and the dialogs of browser pages. The page tells it, whenever
// they change, what they show and how: the texts of the interface language, the colours
// of the theme, the interface font, and where the panes are.
import type { HostBridge } from '../shell/host'

/** The page commands that hand the host its widgets' look and the panes' place. */
export const lookCommand = 'set_host_look'
export const panesCommand = 'set_panes_box'

/** The theme's colour tokens that the host's widgets wear, by the names the host knows. */
const colourTokens = {
  background: '--bg',
  panel: '--panel',
  text: '--fg',
  dim: '--dim',
  line: '--line',
  border: '--line-strong',
  error: '--c-error',
  accent: '--accent',
  focus: '--focus',
} as const

const textKeys = [
  'stuckTitle',
  'stuckText',
  'wait',
  'terminate',
  'pageSays',
  'ok',
  'cancel',
  'stopPageDialogs',
] as const
type TextKey = (typeof textKeys)[number]

/** The interface font: its families in the order to try, its size, and the files of the first. */
export interface HostFont {
  families: string[]
  size: number
  files: string[]
}

export interface HostLook {
  texts: Record<TextKey, string>
  colors: Record<keyof typeof colourTokens, string>
  font: HostFont
}

/** The widgets' texts from the catalogue, colours as `coloursOf` resolves the tokens, and the font. */
export function hostLook(
  translate: (key: TextKey) => string,
  coloursOf: (tokens: readonly string[]) => string[],
  font: HostFont,
): HostLook {
  const texts = Object.fromEntries(textKeys.map((key) => [key, translate(key)])) as HostLook['texts']
  const names = Object.keys(colourTokens) as (keyof typeof colourTokens)[]
  const resolved = coloursOf(names.map((name) => colourTokens[name]))
  const colors = Object.fromEntries(names.map((name, i) => [name, resolved[i]])) as HostLook['colors']
  return { texts, colors, font }
}

/** "#rrggbb" of a pixel's red, green and blue. */
export function hexColour(pixel: ArrayLike<number>): string {
  return `#${[0, 1, 2].map((i) => pixel[i].toString(16).padStart(2, '0')).join('')}`
}

/**
 * The colours the document's tokens draw, as "#rrggbb": the theme mixes some of its
 * colours, which the style sheet keeps as mixtures; a pixel drawn with one is plain.
 * All are resolved in one style pass and read back from one row of pixels.
 */
export function documentColours(tokens: readonly string[]): string[] {
  const probes = tokens.map((token) => {
    const probe = document.createElement('i')
    probe.style.color = `var(${token})`
    return probe
  })
  document.body.append(...probes)
  const drawn = probes.map((probe) => getComputedStyle(probe).color)
  for (const probe of probes) probe.remove()
  const canvas = document.createElement('canvas')
  canvas.width = Math.max(1, tokens.length)
  canvas.height = 1
  const context = canvas.getContext('2d', { willReadFrequently: true })!
  drawn.forEach((colour, x) => {
    context.fillStyle = colour
    context.fillRect(x, 0, 1, 1)
  })
  const pixels = context.getImageData(0, 0, canvas.width, 1).data
  return tokens.map((_, x) => hexColour(pixels.subarray(x * 4, x * 4 + 3)))
}

/** The names of a CSS font-family list, unquoted. */
export function fontFamilies(list: string): string[] {
  const names = list.match(/"(?:[^"\\]|\\.)*"|'(?:[^'\\]|\\.)*'|[^,]+/g) ?? []
  return names
    .map((name) => name.trim())
    .map((name) => (/^["']/.test(name) ? name.slice(1, -1).replace(/\\(.)/g, '$1') : name))
    .filter((name) => name !== '')
}

interface FontFaceRuleLike {
  style: { getPropertyValue(property: string): string }
}

/** The page's own files (not inlined ones) of the font faces of `family`. */
export function fontFiles(rules: Iterable<FontFaceRuleLike>, family: string): string[] {
  const files: string[] = []
  for (const rule of rules) {
    if (fontFamilies(rule.style.getPropertyValue('font-family'))[0] !== family) continue
    for (const [, , path] of rule.style.getPropertyValue('src').matchAll(/url\((["']?)(\/[^"')]+)\1\)/g)) {
      if (!files.includes(path)) files.push(path)
    }
  }
  return files
}

/** The font the document's body text is drawn in. */
export function documentFont(): HostFont {
  const style = getComputedStyle(document.body)
  const families = fontFamilies(style.fontFamily)
  const rules = Array.from(document.styleSheets).flatMap((sheet) =>
    Array.from(sheet.cssRules).filter((rule): rule is CSSFontFaceRule => rule instanceof CSSFontFaceRule),
  )
  return { families, size: parseFloat(style.fontSize), files: families.length ? fontFiles(rules, families[0]) : [] }
}

/** Where a box is in the view: its distances from the view's edges. */
export interface PanesBox {
  left: number
  top: number
  right: number
  bottom: number
}

export function panesBox(box: DOMRectReadOnly, width: number, height: number): PanesBox {
  const at = (distance: number) => Math.max(0, Math.round(distance))
  return { left: at(box.left), top: at(box.top), right: at(width - box.right), bottom: at(height - box.bottom) }
}

/** Hands the host its widgets' look; outside the desktop host there is none to hand. */
export function tellHostLook(host: HostBridge | null, look: () => HostLook): void {
  host?.invoke(lookCommand, look()).catch(() => {})
}

/**
 * Keeps the host told where `panes` are while they live: after every change of their
 * size or of the window's, once a frame at the most, and only when it moved.
 */
export function followPanes(host: HostBridge | null, panes: HTMLElement): () => void {
  if (!host) return () => {}
  let told = ''
  let frame = 0
  const tell = () => {
    frame = 0
    const box = JSON.stringify(panesBox(panes.getBoundingClientRect(), innerWidth, innerHeight))
    if (box === told) return
    told = box
    host.invoke(panesCommand, JSON.parse(box)).catch(() => {})
  }
  const soon = () => {
    if (!frame) frame = requestAnimationFrame(tell)
  }
  const observer = new ResizeObserver(soon)
  observer.observe(panes)
  addEventListener('resize', soon)
  return () => {
    observer.disconnect()
    removeEventListener('resize', soon)
    cancelAnimationFrame(frame)
  }
}

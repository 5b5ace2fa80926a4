// The host's own not-responding banner stands in for the page's while the page's
// process is too busy to draw anything: the page tells it, whenever they change, the
// texts of the interface language and the colours of the theme.
import type { HostBridge } from '../shell/host'

/** The page command that hands the host what its banner shows. */
export const bannerCommand = 'set_stuck_banner'

/** The theme's colour tokens that the page's banner wears, by the names the host knows. */
const colourTokens = {
  panel: '--panel',
  text: '--fg',
  border: '--line-strong',
  error: '--c-error',
  accent: '--accent',
} as const

export interface BannerLook {
  title: string
  text: string
  wait: string
  terminate: string
  colors: Record<keyof typeof colourTokens, string>
}

type BannerKey = 'stuckTitle' | 'stuckText' | 'wait' | 'terminate'

/** The banner's texts from the catalogue, and its colours as `colourOf` resolves each token. */
export function bannerLook(translate: (key: BannerKey) => string, colourOf: (token: string) => string): BannerLook {
  const colors = Object.fromEntries(
    Object.entries(colourTokens).map(([name, token]) => [name, colourOf(token)]),
  ) as BannerLook['colors']
  return {
    title: translate('stuckTitle'),
    text: translate('stuckText'),
    wait: translate('wait'),
    terminate: translate('terminate'),
    colors,
  }
}

/** "#rrggbb" of a pixel's red, green and blue. */
export function hexColour(pixel: ArrayLike<number>): string {
  return `#${[0, 1, 2].map((i) => pixel[i].toString(16).padStart(2, '0')).join('')}`
}

/**
 * The colour a token of the document draws, as "#rrggbb": the theme mixes some of its
 * colours, which the style sheet keeps as mixtures; a pixel drawn with one is plain.
 */
export function documentColour(token: string): string {
  const probe = document.createElement('i')
  probe.style.color = `var(${token})`
  document.body.append(probe)
  const drawn = getComputedStyle(probe).color
  probe.remove()
  const canvas = document.createElement('canvas')
  canvas.width = canvas.height = 1
  const context = canvas.getContext('2d', { willReadFrequently: true })!
  context.fillStyle = drawn
  context.fillRect(0, 0, 1, 1)
  return hexColour(context.getImageData(0, 0, 1, 1).data)
}

/** Hands the host its banner's look; outside the desktop host there is none to hand. */
export function tellHostBanner(host: HostBridge | null, look: () => BannerLook): void {
  host?.invoke(bannerCommand, look()).catch(() => {})
}

import { describe, expect, it } from 'vitest'
import { fontMetricsKey, keepFontMetrics, keptFontMetrics, type FontMetrics } from './fontMetrics'

const metrics: FontMetrics = {
  pixelRatio: 1,
  fontFamily: "'JetBrains Mono', monospace",
  fontWeight: 'normal',
  fontSize: 14,
  fontFeatureSettings: '"liga" off, "calt" off',
  fontVariationSettings: 'normal',
  lineHeight: 19,
  letterSpacing: 0,
  isMonospace: true,
  typicalHalfwidthCharacterWidth: 8.4,
  typicalFullwidthCharacterWidth: 14,
  canUseHalfwidthRightwardsArrow: true,
  spaceWidth: 8.4,
  middotWidth: 8.4,
  wsmiddotWidth: 8.4,
  maxDigitWidth: 8.4,
}

function memoryStorage(): Storage {
  const items = new Map<string, string>()
  return {
    getItem: (key: string) => items.get(key) ?? null,
    setItem: (key: string, value: string) => void items.set(key, value),
  } as Storage
}

describe('font metrics kept between starts', () => {
  it('come back as the editor read them, without its own extra fields', () => {
    const storage = memoryStorage()
    keepFontMetrics(storage, { ...metrics, isTrusted: true, version: 2 } as FontMetrics)
    expect(keptFontMetrics(storage)).toEqual(metrics)
  })

  it.each([
    ['nothing kept', null],
    ['not JSON', '{"pixelRatio":'],
    ['not an object', '"metrics"'],
    ['a field missing', JSON.stringify({ ...metrics, spaceWidth: undefined })],
    ['a field of another type', JSON.stringify({ ...metrics, fontSize: '14' })],
    ['a width that cannot be', JSON.stringify({ ...metrics, maxDigitWidth: null })],
    ['a font that was not laid out', JSON.stringify({ ...metrics, typicalHalfwidthCharacterWidth: 2 })],
  ])('are measured anew when the storage holds %s', (_case, stored) => {
    const storage = memoryStorage()
    if (stored !== null) storage.setItem(fontMetricsKey, stored)
    expect(keptFontMetrics(storage)).toBeNull()
  })

  it('are measured anew, and break nothing, without a storage that works', () => {
    const broken = {
      getItem: () => {
        throw new Error('denied')
      },
      setItem: () => {
        throw new Error('full')
      },
    }
    expect(keptFontMetrics(null)).toBeNull()
    expect(keptFontMetrics(broken)).toBeNull()
    expect(() => keepFontMetrics(broken, metrics)).not.toThrow()
    expect(() => keepFontMetrics(null, metrics)).not.toThrow()
  })

  it('are not kept from a reading of a font that was not laid out', () => {
    const storage = memoryStorage()
    keepFontMetrics(storage, { ...metrics, spaceWidth: 0 })
    expect(storage.getItem(fontMetricsKey)).toBeNull()
  })
})

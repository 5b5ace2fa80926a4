import { afterAll, describe, expect, it } from 'vitest'
import { releaseDay, releaseNotes } from './releaseNotes'
import { languages } from '../../shell/language'

const startZone = process.env.TZ

afterAll(() => {
  if (startZone === undefined) delete process.env.TZ
  else process.env.TZ = startZone
})

describe('releaseNotes', () => {
  it('lists 1.0.0 then 0.1.0, with item n the same in every language', () => {
    expect(releaseNotes.map((release) => [release.version, release.date])).toEqual([
      ['1.0.0', '2026-11-27'],
      ['0.1.0', '2026-11-24'],
    ])
    for (const release of releaseNotes) {
      const counts = languages.map(({ id }) => release.items[id].length)
      expect(new Set(counts)).toEqual(new Set([release.items.en.length]))
    }
  })

  // The local day of midnight UTC shows that the zone took effect: a date read
  // in local time would be a day early west of Greenwich.
  it.each([
    ['UTC', 27],
    ['America/Sao_Paulo', 26],
    ['Asia/Tokyo', 27],
    ['Pacific/Pago_Pago', 26],
  ])('shows the same days under TZ=%s', (zone, localDay) => {
    process.env.TZ = zone
    expect(new Date(Date.UTC(2026, 10, 27)).getDate()).toBe(localDay)
    expect(releaseNotes.map((release) => releaseDay(release.date, 'en'))).toEqual([
      'November 27, 2026',
      'November 24, 2026',
    ])
    expect(releaseDay('2026-11-27', 'ja')).toBe('2026年11月27日')
    expect(releaseDay('2026-11-27', 'pt-BR')).toBe('27 de novembro de 2026')
    expect(releaseDay('2026-01-01', 'es')).toBe('1 de enero de 2026')
    expect(releaseDay('2026-12-31', 'zh-CN')).toBe('2026年12月31日')
  })
})

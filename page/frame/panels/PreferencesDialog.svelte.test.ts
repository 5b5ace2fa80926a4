// @vitest-environment happy-dom
import { afterEach, describe, expect, it } from 'vitest'
import PreferencesDialog from './PreferencesDialog.svelte'
import { settings } from '../../shell/settings.svelte'
import { choose, cleanUpPanels, click, mountPanel, settle, typeInto } from '../../test/panels'

afterEach(cleanUpPanels)

function open(fonts: () => unknown = () => ['Noto Mono', 'JetBrains Mono']) {
  const panel = mountPanel(PreferencesDialog, {}, { handlers: { fonts } })
  const page = (title: string) => click(panel.all('[role=tab]').find((tab) => tab.textContent!.trim() === title)!)
  const field = <E extends HTMLElement>(name: string) =>
    panel
      .all('.name')
      .find((cell) => cell.textContent === name)!
      .nextElementSibling!.querySelector<E>('input, select')!
  return { ...panel, page, field }
}

describe('PreferencesDialog', () => {
  it('opens on the General page, lists the six pages and asks for the fonts once', () => {
    const { texts, all, requests } = open()
    expect(texts('[role=tab]')).toEqual(['General', 'Build', 'IntelliSense', 'Formatting', 'Appearance', 'Advanced'])
    expect(all('[role=tab]').map((tab) => tab.getAttribute('aria-selected'))).toEqual([
      'true',
      'false',
      'false',
      'false',
      'false',
      'false',
    ])
    expect(texts('.name')).toEqual(['Language', 'Auto run', 'Line wrap', 'Auto close', 'Scrolling', 'Confirm', 'Vim'])
    expect(requests.of('fonts')).toHaveLength(1)
  })

  it('writes a check box, a choice and the scrolling straight into the settings', () => {
    const { field, page } = open()
    click(field<HTMLInputElement>('Auto run'))
    expect(settings.autoRun).toBe(false)
    choose(field('Scrolling'), 'synchronous')
    expect(settings.scrolling).toBe('synchronous')
    page('Formatting')
    choose(field('Trailing comma'), 'es5')
    expect(settings.trailingComma).toBe('es5')
    page('Advanced')
    expect(field<HTMLInputElement>('Align lines').parentElement!.textContent).toBe('Align output with code')
  })

  it.each([
    ['Width', 'printWidth', '250', 200],
    ['Width', 'printWidth', '', 40],
    ['Width', 'printWidth', '79.5', 80],
    ['Indentation', 'tabWidth', '0', 1],
    ['Indentation', 'tabWidth', '2.5', 3],
  ] as const)('stores %s "%s" as its normalised value and shows it', (name, key, typed, stored) => {
    const { field, page } = open()
    page('Formatting')
    const input = field<HTMLInputElement>(name)
    expect([input.min, input.max]).toEqual(key === 'printWidth' ? ['40', '200'] : ['1', '8'])
    typeInto(input, typed, true)
    expect(settings[key]).toBe(stored)
    expect(input.value).toBe(String(stored))
  })

  it.each([
    ['0', 14],
    ['3', 8],
    ['100', 40],
    ['12.5', 13],
  ])('stores the font size "%s" as %d', (typed, stored) => {
    const { field, page } = open()
    page('Appearance')
    const input = field<HTMLInputElement>('Size')
    typeInto(input, typed, true)
    expect(settings.fontSize).toBe(stored)
    expect(input.value).toBe(String(stored))
  })

  it('shows the stored value again when a change clamps to the value already stored', () => {
    const { field, page } = open()
    page('Formatting')
    const input = field<HTMLInputElement>('Width')
    typeInto(input, '500', true)
    typeInto(input, '900', true)
    expect(input.value).toBe('200')
  })

  it('offers the current font first, then the default, then the engine’s, each once', async () => {
    settings.font = 'Hack'
    const { field, page } = open()
    page('Appearance')
    const select = field<HTMLSelectElement>('Font')
    expect([...select.options].map((option) => option.value)).toEqual(['Hack', 'JetBrains Mono'])
    await settle()
    expect([...select.options].map((option) => option.value)).toEqual(['Hack', 'JetBrains Mono', 'Noto Mono'])
    expect(select.value).toBe('Hack')
  })

  it('keeps the current and the default font when the font list fails', async () => {
    const { field, page } = open(() => {
      throw new Error('no fonts')
    })
    page('Appearance')
    await settle()
    expect([...field<HTMLSelectElement>('Font').options].map((option) => option.value)).toEqual(['JetBrains Mono'])
  })

  it('shows the language hint while the language differs from the start-up one', () => {
    const { field, all } = open()
    const select = field<HTMLSelectElement>('Language')
    expect([...select.options].map((option) => [option.value, option.textContent, option.lang])).toEqual([
      ['auto', 'Follow the system', ''],
      ['pt', 'Português', 'pt-BR'],
      ['en', 'English', 'en'],
      ['es', 'Español', 'es'],
      ['ja', '日本語', 'ja'],
      ['zh', '简体中文', 'zh-CN'],
    ])
    expect(all('.hint')).toHaveLength(0)
    choose(select, 'pt')
    expect(settings.language).toBe('pt')
    expect(all('.hint').map((hint) => hint.textContent)).toEqual([
      'Os menus do editor mudam quando o app for reaberto.',
    ])
    expect(all('[role=tab]')[0].textContent!.trim()).toBe('Geral')
    choose(select, 'auto')
    expect(all('.hint')).toHaveLength(0)
  })

  it('opens again on the General page and asks for the fonts again', () => {
    const first = open()
    first.page('Advanced')
    first.remove()
    const second = open()
    expect(second.all('[role=tab]')[0].getAttribute('aria-selected')).toBe('true')
    expect(second.requests.of('fonts')).toHaveLength(1)
  })
})

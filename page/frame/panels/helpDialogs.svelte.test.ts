// @vitest-environment happy-dom
import { afterEach, describe, expect, it } from 'vitest'
import { flushSync } from 'svelte'
import AboutDialog from './AboutDialog.svelte'
import LogDialog from './LogDialog.svelte'
import NewsDialog from './NewsDialog.svelte'
import UpdatesDialog from './UpdatesDialog.svelte'
import type { AboutRecord, LogRecord } from '../../../protocol/messages'
import { settings } from '../../shell/settings.svelte'
import { cleanUpPanels, click, mountPanel, settle } from '../../test/panels'

afterEach(cleanUpPanels)

type Handler = (params: Record<string, unknown>) => unknown

const boxWidth = (panel: { one: (selector: string) => HTMLElement }) => panel.one('.box').style.width

describe('NewsDialog', () => {
  it('lists both releases, newest first, with their days and items', () => {
    const panel = mountPanel(NewsDialog, {})
    expect(panel.texts('h2')).toEqual(['Version 1.0.0', 'Version 0.1.0'])
    expect(panel.all('time').map((time) => [time.getAttribute('datetime'), time.textContent])).toEqual([
      ['2026-11-27', 'November 27, 2026'],
      ['2026-11-24', 'November 24, 2026'],
    ])
    expect(panel.all('ul').map((list) => list.children.length)).toEqual([3, 8])
    expect(panel.texts('li')[0]).toBe('Run shows when code is running, and Stop turns red if the tab hangs.')
    expect(panel.all('button').map((button) => button.getAttribute('aria-label'))).toEqual(['Close'])
    expect(panel.requests.calls).toEqual([])
    expect(boxWidth(panel)).toBe('560px')
  })

  it('follows the interface language', () => {
    const panel = mountPanel(NewsDialog, {})
    settings.language = 'ja'
    flushSync()
    expect(panel.texts('h2')[0]).toBe('バージョン 1.0.0')
    expect(panel.texts('time')).toEqual(['2026年11月27日', '2026年11月24日'])
    expect(panel.texts('li')[2]).toBe('新しいロゴとアイコン。')
  })
})

describe('UpdatesDialog', () => {
  it('tells the installed version, with the check box and the button disabled', () => {
    const panel = mountPanel(UpdatesDialog, {})
    expect(panel.one('.body > b').textContent).toBe('Installed version: 1.0.0')
    expect(panel.one<HTMLInputElement>('input[type=checkbox]')).toMatchObject({ disabled: true, checked: false })
    expect(panel.one<HTMLButtonElement>('.end .primary')).toMatchObject({ disabled: true, textContent: 'Check now' })
    expect(panel.requests.calls).toEqual([])
  })
})

const fullLog: LogRecord = {
  text: '2026-11-27T10:00:00.000Z engine started\n2026-11-27T10:00:01.000Z page failure: x\n',
  cut: false,
  path: '/home/u/.local/share/tessik/log/engine.log',
}

async function openLog(handlers: Record<string, Handler>) {
  const panel = mountPanel(LogDialog, {}, { handlers })
  await settle()
  const button = (text: string) => panel.all<HTMLButtonElement>('.end button').find((b) => b.textContent === text)!
  const state = () => ({
    paragraphs: panel.texts('.body > p'),
    text: panel.one('pre')?.textContent ?? null,
    path: panel.one('code')?.textContent ?? null,
    disabled: panel.all<HTMLButtonElement>('.end button').map((b) => `${b.textContent}${b.disabled ? ' (off)' : ''}`),
  })
  return { ...panel, button, state }
}

const intro =
  'Engine events and app failures. It does not keep your code, results or environment variables, and it never leaves this computer.'

describe('LogDialog', () => {
  it('reads the log on opening, and copies exactly its text', async () => {
    const panel = await openLog({ readLog: () => fullLog })
    expect(panel.state()).toEqual({
      paragraphs: [intro],
      text: fullLog.text,
      path: fullLog.path,
      disabled: ['Clear', 'Refresh', 'Open folder', 'Copy'],
    })
    expect(panel.one('pre').getAttribute('tabindex')).toBe('0')
    expect(boxWidth(panel)).toBe('860px')
    click(panel.button('Copy'))
    await settle()
    expect(panel.copyText.mock.calls).toEqual([[fullLog.text]])
    expect(panel.button('Copied')).toBeDefined()
    // A refresh forgets the copy.
    click(panel.button('Refresh'))
    await settle()
    expect(panel.button('Copy')).toBeDefined()
    expect(panel.requests.calls.map((call) => call.method)).toEqual(['readLog', 'readLog'])
  })

  it('leaves Copy as it was when the clipboard refuses the text', async () => {
    const panel = await openLog({ readLog: () => fullLog })
    panel.copyText.mockResolvedValueOnce(false)
    click(panel.button('Copy'))
    await settle()
    expect(panel.button('Copy')).toBeDefined()
  })

  it('shows an empty log with its path, Clear and Copy disabled', async () => {
    const panel = await openLog({ readLog: () => ({ text: '', cut: false, path: '/p/engine.log' }) })
    expect(panel.state()).toEqual({
      paragraphs: [intro, 'The log is empty.'],
      text: null,
      path: '/p/engine.log',
      disabled: ['Clear (off)', 'Refresh', 'Open folder', 'Copy (off)'],
    })
  })

  it('says when it shows only the end, and opens scrolled to the end', async () => {
    const scrolled: number[] = []
    Object.defineProperty(HTMLPreElement.prototype, 'scrollHeight', { configurable: true, get: () => 5000 })
    try {
      const panel = mountPanel(LogDialog, {}, { handlers: { readLog: () => ({ ...fullLog, cut: true }) } })
      await settle()
      await settle()
      scrolled.push(panel.one('pre').scrollTop)
      expect(panel.texts('.body > p')).toEqual([intro, 'Showing the end of the file.'])
    } finally {
      delete (HTMLPreElement.prototype as { scrollHeight?: number }).scrollHeight
    }
    expect(scrolled).toEqual([5000])
  })

  it('clears at once, without asking', async () => {
    const panel = await openLog({ readLog: () => fullLog, clearLog: () => ({ ...fullLog, text: '' }) })
    click(panel.button('Clear'))
    await settle()
    expect(panel.state().paragraphs).toEqual([intro, 'The log is empty.'])
    expect(panel.requests.calls.map((call) => call.method)).toEqual(['readLog', 'clearLog'])
  })

  it('shows only the failure when the first read fails, and keeps the last good log under a later one', async () => {
    let fail = true
    const panel = await openLog({
      readLog: () => {
        if (fail) throw new Error('the engine is not running')
        return fullLog
      },
      clearLog: () => {
        throw 'disk full'
      },
      openLog: () => {
        throw new Error('xdg-open is missing')
      },
    })
    expect(panel.state()).toEqual({
      paragraphs: [intro, 'the engine is not running'],
      text: null,
      path: null,
      disabled: ['Clear (off)', 'Refresh', 'Open folder', 'Copy (off)'],
    })
    expect(panel.one('.error').getAttribute('role')).toBe('alert')
    fail = false
    click(panel.button('Refresh'))
    await settle()
    expect(panel.state().paragraphs).toEqual([intro])
    click(panel.button('Clear'))
    await settle()
    expect(panel.state()).toMatchObject({ paragraphs: [intro, 'disk full'], text: fullLog.text })
    click(panel.button('Open folder'))
    await settle()
    expect(panel.state().paragraphs).toEqual([intro, 'xdg-open is missing'])
  })

  it('leaves an earlier failure in place when the folder opens', async () => {
    let fail = false
    const panel = await openLog({
      readLog: () => {
        if (fail) throw new Error('read failed')
        return fullLog
      },
      openLog: () => null,
    })
    fail = true
    click(panel.button('Refresh'))
    await settle()
    click(panel.button('Open folder'))
    await settle()
    expect(panel.state().paragraphs).toEqual([intro, 'read failed'])
  })
})

const about: AboutRecord = {
  node: '24.11.1',
  bundled: true,
  npm: '11.6.2',
  system: 'Debian GNU/Linux 12 (bookworm), Linux 6.1.0, x64',
  data: '/home/u/.local/share/tessik',
}

async function openAbout(handlers: Record<string, Handler>) {
  const panel = mountPanel(AboutDialog, {}, { handlers })
  await settle()
  const rows = () => panel.all('dt').map((term) => [term.textContent, term.nextElementSibling!.textContent])
  return { ...panel, rows }
}

describe('AboutDialog', () => {
  it('shows the product, its version and the engine around it', async () => {
    const panel = await openAbout({ about: () => about })
    expect(panel.one('h2').textContent).toBe('Tessik')
    expect(panel.one('.brand img')).toMatchObject({ alt: '', width: 64, height: 64 })
    expect(panel.rows()).toEqual([
      ['Version', '1.0.0'],
      ['Node.js', '24.11.1 (included in the app)'],
      ['npm', '11.6.2'],
      ['System', about.system],
      ['Data', about.data],
    ])
    expect(boxWidth(panel)).toBe('520px')
  })

  it.each([
    ['an empty npm', { ...about, npm: '', bundled: false }],
    ['no npm', { ...about, npm: undefined, bundled: false }],
  ])('shows no npm row for %s, and the system Node.js', async (_, record) => {
    const panel = await openAbout({ about: () => record })
    expect(panel.rows().map(([term]) => term)).toEqual(['Version', 'Node.js', 'System', 'Data'])
    expect(panel.rows()[1][1]).toBe('24.11.1 (from the system)')
  })

  it('keeps only the version when the engine cannot tell', async () => {
    const panel = await openAbout({
      about: () => {
        throw new Error('no')
      },
    })
    expect(panel.rows()).toEqual([['Version', '1.0.0']])
  })

  it('shows the licence texts in blocks of 200 lines, and widens to 760', async () => {
    let answer!: (text: string) => void
    const text = Array.from({ length: 201 }, (_, index) => `line ${index + 1}`).join('\n')
    const panel = await openAbout({ about: () => about, licenses: () => new Promise((done) => (answer = done)) })
    click(panel.one('.body > div:not(.brand) > button'))
    await settle()
    const waiting = panel.one<HTMLButtonElement>('.body > div:not(.brand) > button')
    expect(waiting).toMatchObject({ disabled: true, textContent: 'Please wait…' })
    answer(text)
    await settle()
    const chunks = panel.all('pre > .chunk')
    expect(chunks.map((chunk) => chunk.textContent!.split('\n').length)).toEqual([200, 1])
    expect(chunks.map((chunk) => chunk.textContent).join('\n')).toBe(text)
    expect(panel.one('pre').getAttribute('aria-label')).toBe('Third-party licenses')
    expect(boxWidth(panel)).toBe('760px')
  })

  it.each([
    ['a null reply', () => null],
    [
      'a failure',
      () => {
        throw new Error('gone')
      },
    ],
  ])('says the licences come with the installed app after %s, and does not ask again', async (_, licenses) => {
    const panel = await openAbout({ about: () => about, licenses })
    click(panel.one('.body > div:not(.brand) > button'))
    await settle()
    expect(panel.all('button').map((button) => button.getAttribute('aria-label'))).toEqual(['Close'])
    expect(panel.texts('.body > p')).toEqual(['The license texts come with the installed app.'])
    expect(boxWidth(panel)).toBe('520px')
  })
})

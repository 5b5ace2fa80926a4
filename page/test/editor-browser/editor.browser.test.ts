/// <reference types="node" />
// The editor in a real browser: Debian's Chromium on the harness page, built
// with the page's own build settings, with a fake engine behind the host object.
import { afterAll, beforeAll, describe, expect, it } from 'vitest'
import { mkdtemp, rm } from 'node:fs/promises'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import type { Server } from 'node:http'
import { chromium, type Browser, type Page } from 'playwright-core'
import { buildHarness } from './buildHarness'
import { serveFolder } from './staticServer'

let workDir: string
let server: Server
let baseUrl: string
let browser: Browser

beforeAll(async () => {
  workDir = await mkdtemp(join(tmpdir(), 'editor-harness-'))
  await buildHarness(join(workDir, 'site'))
  ;({ server, url: baseUrl } = await serveFolder(join(workDir, 'site')))
  browser = await chromium.launch({
    executablePath: '/usr/bin/chromium',
    args: [
      '--no-sandbox',
      '--disable-gpu',
      '--no-first-run',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
    ],
  })
}, 120_000)

afterAll(async () => {
  await browser?.close()
  server?.close()
  await rm(workDir, { recursive: true, force: true })
})

/**
 * A fresh page with `language` stored as the interface language. `beforeFeatures`
 * acts on the drawn editor while its later features are held back.
 */
async function openHarness(language = 'en', beforeFeatures?: (page: Page) => Promise<void>): Promise<Page> {
  const context = await browser.newContext({ viewport: { width: 1000, height: 700 } })
  await context.addInitScript((stored) => localStorage.setItem('tessik.language', stored), language)
  // When the editor first drew a line of code, kept for the tests.
  await context.addInitScript(() => {
    const seen = new MutationObserver(() => {
      if (!document.querySelector('.monaco-editor .view-line')) return
      seen.disconnect()
      Object.assign(globalThis, { firstDrawn: performance.now() })
    })
    seen.observe(document, { childList: true, subtree: true })
  })
  const page = await context.newPage()
  const errors: string[] = []
  page.on('pageerror', (error) => errors.push(error.message))
  let releaseFeatures = () => {}
  const featuresHeld = new Promise<void>((resolve) => (releaseFeatures = resolve))
  if (beforeFeatures)
    await page.route(/editorFeatures-[^/]*\.js$/, (route) => featuresHeld.then(() => route.continue()))
  await page.goto(`${baseUrl}/test/editor-browser/index.html`)
  await page.waitForFunction(
    () => (globalThis as { harness?: unknown }).harness && document.querySelector('.monaco-editor .view-lines'),
  )
  await beforeFeatures?.(page)
  releaseFeatures()
  // The editor's features beyond typing come right after its first frame.
  await page.waitForFunction(() =>
    (globalThis as never as { monaco: typeof import('monaco-editor') }).monaco.editor
      .getEditors()[0]
      ?.getAction('editor.action.quickCommand'),
  )
  expect(errors).toEqual([])
  return page
}

/** The messages of the markers on a tab's model, once `settled` holds for them. */
async function markerMessages(page: Page, tabId: string, settled: (messages: string[]) => boolean): Promise<string[]> {
  const deadline = Date.now() + 30_000
  let messages: string[] = []
  while (Date.now() < deadline) {
    messages = await page.evaluate((id) => {
      const { monaco } = globalThis as never as { monaco: typeof import('monaco-editor') }
      const model = monaco.editor.getModels().find((m) => m.uri.path.startsWith(`/tab-${id}.`))
      return model ? monaco.editor.getModelMarkers({ resource: model.uri }).map((m) => m.message) : []
    }, tabId)
    if (settled(messages)) return messages
    await page.waitForTimeout(200)
  }
  return messages
}

// Each test loads the editor into a fresh browser page, which alone can take
// seconds on a busy machine.
describe('the editor in a browser', { timeout: 60_000 }, () => {
  it('fetches the Node.js typings only when the TypeScript worker is wanted, in time for its first answer', async () => {
    const page = await openHarness()
    const result = await page.evaluate(async () => {
      const { monaco } = globalThis as never as { monaco: typeof import('monaco-editor') }
      const typingsFetched = () => performance.getEntriesByType('resource').some((e) => e.name.includes('nodetypes'))
      // Long enough for anything loaded after the first frame to have been asked for.
      await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)))
      await new Promise((resolve) => setTimeout(resolve, 500))
      const beforeWanted = typingsFetched()
      const model = monaco.editor.createModel('process.exit(0)\n', 'typescript', monaco.Uri.parse('file:///probe.ts'))
      const worker = await (await monaco.typescript.getTypeScriptWorker())(model.uri)
      const info = (await worker.getQuickInfoAtPosition(model.uri.toString(), 1)) as {
        displayParts: { text: string }[]
      }
      return { beforeWanted, hover: info.displayParts.map((part) => part.text).join('') }
    })
    expect(result).toEqual({ beforeWanted: false, hover: 'var process: NodeJS.Process' })
  })

  it('keeps one model per tab and each tab its cursor across switches', async () => {
    const page = await openHarness()
    const result = await page.evaluate(async () => {
      const { harness, monaco } = globalThis as never as { harness: any; monaco: typeof import('monaco-editor') }
      const editor = () => monaco.editor.getEditors()[0]
      editor().setPosition({ lineNumber: 3, column: 4 })
      harness.show('web')
      await new Promise((resolve) => setTimeout(resolve, 50))
      const webPosition = editor().getPosition()
      harness.show('node')
      await new Promise((resolve) => setTimeout(resolve, 50))
      const nodePosition = editor().getPosition()
      const models = monaco.editor
        .getModels()
        .map((m) => m.uri.toString())
        .filter((uri) => uri.includes('tab-'))
      harness.close('web')
      await new Promise((resolve) => setTimeout(resolve, 50))
      const afterClose = monaco.editor
        .getModels()
        .map((m) => m.uri.toString())
        .filter((uri) => uri.includes('tab-'))
      return { webPosition, nodePosition, models, afterClose }
    })
    expect(result.webPosition).toMatchObject({ lineNumber: 1, column: 1 })
    expect(result.nodePosition).toMatchObject({ lineNumber: 3, column: 4 })
    expect(result.models.sort()).toEqual(['file:///tab-node.tsx', 'file:///tab-web.tsx'])
    expect(result.afterClose).toEqual(['file:///tab-node.tsx'])
  })

  it('shows diagnostics with linting on and none with it off; process is known only in Node tabs', async () => {
    const page = await openHarness()
    const code = 'const n: number = "text"\nprocess.exit(0)\n'
    await page.evaluate((text) => {
      const { harness, settings } = globalThis as never as { harness: any; settings: any }
      harness.add('lintme', text)
      settings.linting = true
    }, code)
    const nodeMessages = await markerMessages(page, 'lintme', (m) => m.length > 0)
    expect(nodeMessages).toEqual([expect.stringContaining("not assignable to type 'number'")])

    await page.evaluate(
      (text) => (globalThis as never as { harness: any }).harness.add('webtab', text, 'browser'),
      code,
    )
    const webMessages = await markerMessages(page, 'webtab', (m) => m.some((text) => text.includes('process')))
    expect(webMessages).toContainEqual(expect.stringContaining("Cannot find name 'process'"))

    await page.evaluate(() => ((globalThis as never as { settings: any }).settings.linting = false))
    expect(await markerMessages(page, 'webtab', (m) => m.length === 0)).toEqual([])
  }, 60_000)

  it('completes from the typings of an installed package', async () => {
    const page = await openHarness()
    const names = await page.evaluate(async () => {
      const { harness, monaco } = globalThis as never as { harness: any; monaco: typeof import('monaco-editor') }
      const code = "import { fixtureGreeting } from 'fixture-pkg'\nfixtureGr"
      harness.add('pkg', code)
      await new Promise((resolve) => setTimeout(resolve, 50))
      const model = monaco.editor.getModels().find((m) => m.uri.path === '/tab-pkg.tsx')!
      const deadline = Date.now() + 30_000
      while (Date.now() < deadline) {
        // The TypeScript support loads on the first TypeScript model, a while after it exists.
        const getWorker = await (async () => {
          try {
            return await monaco.typescript.getTypeScriptWorker()
          } catch {
            return null
          }
        })()
        if (!getWorker) {
          await new Promise((resolve) => setTimeout(resolve, 200))
          continue
        }
        const worker = await getWorker(model.uri)
        const info = await worker.getCompletionsAtPosition(model.uri.toString(), code.length)
        const found = (info?.entries ?? [])
          .map((entry: { name: string }) => entry.name)
          .filter((name: string) => name.startsWith('fixture'))
        const details = await worker.getQuickInfoAtPosition(model.uri.toString(), code.indexOf('fixtureGreeting') + 1)
        if (details) return { found, type: details.displayParts.map((part: { text: string }) => part.text).join('') }
        await new Promise((resolve) => setTimeout(resolve, 200))
      }
      return { found: [], type: '' }
    })
    expect(names.found).toContain('fixtureGreeting')
    expect(names.type).toContain('fixtureGreeting(name: string): string')
  }, 60_000)

  it('shows the Portuguese context menu when started in Portuguese', async () => {
    const page = await openHarness('pt')
    await page.evaluate(() => ((globalThis as never as { settings: any }).settings.language = 'pt'))
    await page.locator('.monaco-editor .view-lines').click({ button: 'right' })
    const menu = page.locator('.monaco-menu .action-label')
    await menu.first().waitFor()
    const labels = await menu.allTextContents()
    // The editor's own entries come from the start language's table, the
    // page's two entries from the catalogue.
    expect(labels).toEqual(
      expect.arrayContaining([
        'Recortar',
        'Copiar',
        'Colar',
        'Ir para a definição',
        'Paleta de comandos',
        'Formatar código',
        'Criar trecho',
      ]),
    )
  })

  it('starts and stops Vim mode', async () => {
    const page = await openHarness()
    await page.evaluate(() => ((globalThis as never as { settings: any }).settings.vim = true))
    await page.waitForFunction(() => document.querySelector('.vim')!.textContent!.includes('NORMAL'))
    await page.locator('.monaco-editor .view-lines').click()
    await page.keyboard.type('ggix')
    expect(await page.evaluate(() => (globalThis as never as { harness: any }).harness.tab('node').code)).toMatch(
      /^xconst a/,
    )
    for (const command of [':w', ':quit']) {
      await page.keyboard.press('Escape')
      await page.keyboard.type(command)
      await page.keyboard.press('Enter')
    }
    expect(await page.evaluate(() => (globalThis as never as { harness: any }).harness.requests)).toEqual([
      'save',
      'close',
    ])
    await page.evaluate(() => ((globalThis as never as { settings: any }).settings.vim = false))
    await page.waitForFunction(() => document.querySelector('.vim')!.childNodes.length === 0)
  })

  it('tells of a Vim that cannot load with the failure as text, unless Vim was switched off meanwhile', async () => {
    const page = await openHarness()
    let release: () => void = () => {}
    const held = new Promise<void>((resolve) => (release = resolve))
    await page.route(/\/vim-[\w-]+\.js$/, async (route) => {
      await held
      await route.abort()
    })
    type Globals = { settings: { vim: boolean }; dialogQueue: { list: { title: string; message?: string }[] } }
    const setVim = (on: boolean) =>
      page.evaluate((value) => ((globalThis as never as Globals).settings.vim = value), on)
    const shown = () =>
      page.evaluate(() => (globalThis as never as Globals).dialogQueue.list.map((d) => [d.title, d.message]))
    await setVim(true)
    await setVim(false)
    release()
    await page.waitForTimeout(500)
    expect(await shown()).toEqual([])
    await setVim(true)
    await page.waitForFunction(() => (globalThis as never as Globals).dialogQueue.list.length > 0)
    const [[title, message]] = await shown()
    expect(title).toBe('Vim mode unavailable')
    expect(message).toMatch(/\w/)
    expect(message).not.toMatch(/\[object/)
  })

  it('formats as one undo step with the cursor kept, and marks error lines', async () => {
    const page = await openHarness()
    const result = await page.evaluate(async () => {
      const { harness, monaco } = globalThis as never as { harness: any; monaco: typeof import('monaco-editor') }
      harness.add('fmt', 'foo(  a,b)\nlet  x=1\n')
      await new Promise((resolve) => setTimeout(resolve, 50))
      const editor = monaco.editor.getEditors()[0]
      const model = editor.getModel()!
      editor.setPosition({ lineNumber: 1, column: 9 })
      await harness.editor().format()
      const formatted = { text: model.getValue(), position: editor.getPosition() }
      await harness.editor().format()
      editor.trigger('test', 'undo', null)
      const undone = model.getValue()
      harness.markErrors([2])
      await new Promise((resolve) => setTimeout(resolve, 50))
      const marked = [...document.querySelectorAll('.line-numbers.err-line')].map((node) => node.textContent)
      return { formatted, undone, marked }
    })
    expect(result.formatted).toEqual({ text: 'foo(a, b);\nlet x = 1;\n', position: { lineNumber: 1, column: 8 } })
    expect(result.undone).toBe('foo(  a,b)\nlet  x=1\n')
    expect(result.marked).toEqual(['2'])
  })

  it('scrolls with the output pane only beyond 1 px, without writing its own move back', async () => {
    const page = await openHarness()
    const result = await page.evaluate(async () => {
      const { harness, monaco } = globalThis as never as { harness: any; monaco: typeof import('monaco-editor') }
      const tick = () => new Promise((resolve) => setTimeout(resolve, 50))
      harness.add('long', Array.from({ length: 200 }, (_, i) => `line${i}`).join('\n'))
      await tick()
      const editor = monaco.editor.getEditors()[0]
      const tab = harness.tab('long')
      harness.link(true)
      tab.scrollTop = 100
      await tick()
      const moved = editor.getScrollTop()
      tab.scrollTop = 101
      await tick()
      const still = editor.getScrollTop()
      tab.scrollTop = 103
      await tick()
      const movedAgain = editor.getScrollTop()
      // Beyond the end the editor stops at its last position; that move stays its own.
      tab.scrollTop = 1_000_000
      await tick()
      const clamped = editor.getScrollTop() < 1_000_000 && tab.scrollTop === 1_000_000
      editor.setScrollTop(300)
      await tick()
      return { moved, still, movedAgain, clamped, followed: tab.scrollTop }
    })
    expect(result).toEqual({ moved: 100, still: 100, movedAgain: 103, clamped: true, followed: 300 })
  })

  it('gives the editor drawn before its later features their keys and actions: the palette runs one', async () => {
    const page = await openHarness()
    const line = () =>
      page.evaluate(() => {
        const { monaco } = globalThis as never as { monaco: typeof import('monaco-editor') }
        const editor = monaco.editor.getEditors()[0]
        return editor.getModel()!.getLineContent(editor.getPosition()!.lineNumber)
      })
    await page.locator('.monaco-editor .view-lines').click()
    const before = await line()
    await page.keyboard.press('F1')
    await page.locator('.quick-input-widget input').waitFor()
    await page.keyboard.type('Toggle Line Comment')
    await page.locator('.quick-input-list .monaco-list-row', { hasText: 'Toggle Line Comment' }).first().waitFor()
    await page.keyboard.press('Enter')
    await page.waitForFunction((text) => {
      const { monaco } = globalThis as never as { monaco: typeof import('monaco-editor') }
      const editor = monaco.editor.getEditors()[0]
      return editor.getModel()!.getLineContent(editor.getPosition()!.lineNumber) !== text
    }, before)
    expect(await line()).toBe(`// ${before}`)
  })

  it('runs a menu’s action asked before the later features came, and takes their keys after keys pressed before', async () => {
    const page = await openHarness('en', async (early) => {
      await early.locator('.monaco-editor .view-lines').click()
      await early.keyboard.press('End')
      await early.keyboard.type('x')
      await early.evaluate(() => (globalThis as never as { harness: any }).harness.editor().action('actions.find'))
    })
    await page.locator('.find-widget.visible').waitFor()
    await page.keyboard.press('Escape')
    await page.keyboard.press('F1')
    await page.locator('.quick-input-widget input').waitFor()
  })

  it('acts on keys pressed before the later features came once they come, and on keys the editor took only once', async () => {
    const lastLine = (on: Page) =>
      on.evaluate(() => {
        const { monaco } = globalThis as never as { monaco: typeof import('monaco-editor') }
        const model = monaco.editor.getEditors()[0].getModel()!
        return model.getLineContent(model.getLineCount())
      })
    let before = ''
    const page = await openHarness('en', async (early) => {
      await early.locator('.monaco-editor .view-lines').click()
      await early.keyboard.press('Control+End')
      before = await lastLine(early)
      // Typing and undo are the editor's own from the start; find comes with the features.
      await early.keyboard.type('x')
      await early.keyboard.press('Control+Z')
      await early.keyboard.type('y')
      await early.keyboard.press('Control+F')
    })
    await page.locator('.find-widget.visible').waitFor()
    expect(await lastLine(page)).toBe(`${before}y`)
  })

  it('has the theme write its style sheet once for the icons that the later features bring', async () => {
    const page = await openHarness('en', (early) =>
      early.evaluate(() => {
        const rewrites = { count: 0 }
        Object.assign(globalThis, { rewrites })
        const sheets = new MutationObserver((changes) => (rewrites.count += changes.length))
        for (const sheet of document.querySelectorAll('style.monaco-colors'))
          sheets.observe(sheet, { childList: true, characterData: true, subtree: true })
      }),
    )
    const rewrites = await page.evaluate(() => (globalThis as never as { rewrites: { count: number } }).rewrites.count)
    expect(rewrites).toBeLessThanOrEqual(1)
  })

  it('keeps the hidden find widget out of the Tab order and gives its controls back when shown', async () => {
    const page = await openHarness()
    const read = () =>
      page.evaluate(() =>
        [
          ...document.querySelectorAll(
            '.find-widget input, .find-widget textarea, .find-widget [role="button"], .find-widget [role="checkbox"]',
          ),
        ].map((node) => node.getAttribute('tabindex')),
      )
    await page.evaluate(() => (globalThis as never as { harness: any }).harness.editor().action('actions.find'))
    await page.locator('.find-widget.visible').waitFor()
    const shown = await read()
    await page.keyboard.press('Escape')
    await page.locator('.find-widget.visible').waitFor({ state: 'detached' })
    const hidden = await read()
    await page.evaluate(() => (globalThis as never as { harness: any }).harness.editor().action('actions.find'))
    await page.locator('.find-widget.visible').waitFor()
    expect(hidden.length).toBeGreaterThan(3)
    expect(hidden.every((value) => value === '-1')).toBe(true)
    expect(await read()).toEqual(shown)
  })
})

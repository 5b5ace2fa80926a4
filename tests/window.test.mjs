// The frameless window as the shell keeps it: no browser menu of WebKit's own, drops
// that stay events of the page, and the window's state as the page and its buttons see it.
import { after, afterEach, before, beforeEach, describe, it } from 'node:test'
import assert from 'node:assert/strict'
import { spawn } from 'node:child_process'
import { createServer } from 'node:http'
import { join } from 'node:path'
import { setTimeout as sleep } from 'node:timers/promises'
import { drag, editorShown, readGroups, root, useApp, waitFor } from './harness.mjs'

const centre = (selector) => `
  const r = document.querySelector(${JSON.stringify(selector)})?.getBoundingClientRect()
  return r && r.width > 0 ? { x: Math.round(r.left + r.width / 2), y: Math.round(r.top + r.height / 2) } : null`

describe('the menus of the window', () => {
  const running = useApp()
  beforeEach(async () => {
    const { app } = running
    await app.waitFor('the results', async () => (await app.execute(readGroups)).length > 0)
    // A text field such as the dialogs have.
    await app.execute(`const field = document.createElement('input')
      field.id = 'probe-field'
      field.style.cssText = 'position: fixed; left: 300px; top: 300px; width: 200px; z-index: 1000'
      document.body.append(field)`)
  })

  for (const [where, selector, menu] of [
    ['the output pane', '[data-testid=output-group]', false],
    ['the title bar', 'header .grow[data-drag-region]', false],
    ['a text field', '#probe-field', true],
  ]) {
    it(`${menu ? 'opens the editing menu' : 'opens no menu of WebKit’s'} on a right click on ${where}`, async () => {
      const { app, display } = running
      const spot = await app.waitFor(where, () => app.execute(centre(selector)))
      await app.pointerTo(spot.x, spot.y)
      await display.x('xdotool', ['click', '3'])
      try {
        if (menu) await app.waitFor('the menu', async () => (await display.popups()).length === 1)
        // Time for a menu, which must not come.
        else await sleep(700)
        assert.equal((await display.popups()).length, menu ? 1 : 0)
      } finally {
        // A menu left open would take the next click.
        await display.x('xdotool', ['key', 'Escape'])
        await app.waitFor('no menu', async () => (await display.popups()).length === 0)
      }
    })
  }
})

// A window of another program that a pointer drag carries `uri` away from.
async function startDragSource(display, uri) {
  const source = spawn(join(root, 'build', 'test-tools', 'drag-source'), ['1400', '820', uri], {
    env: { ...process.env, DISPLAY: display.display },
    stdio: ['ignore', 'pipe', 'inherit'],
  })
  let output = ''
  source.stdout.on('data', (chunk) => (output += chunk))
  await waitFor('the drag source', () => output.includes('ready'))
  // The search fails when a window it lists goes away meanwhile.
  const id = await waitFor(
    'the drag source’s window',
    async () =>
      (await display.x('xdotool', ['search', '--onlyvisible', '--name', '^drag-source$'])).trim().split('\n')[0],
  )
  const info = await display.x('xwininfo', ['-id', id])
  const field = (name) => Number(new RegExp(`${name}:\\s+(-?\\d+)`).exec(info)[1])
  const linesSince = (mark) => output.slice(mark).split('\n')
  return {
    from: { x: field('Absolute upper-left X') + 40, y: field('Absolute upper-left Y') + 40 },
    // A place in what the source has said, to look at what it says after it.
    mark: () => output.length,
    // Whether the window under the drag has last said that it takes the drop.
    accepted: (mark) => /^action [1-9]/.test(linesSince(mark).findLast((line) => line.startsWith('action')) ?? ''),
    ended: (mark) => linesSince(mark).some((line) => line.startsWith('done')),
    stop: () => source.kill(),
  }
}

// Drags from the source to `point` of the app's page, moving as a hand does, and drops
// there. `frame` names the frame whose page lies under the point, if one does.
// Released before the page under the pointer has seen the drag there, and before the
// source has heard that it takes the drop, the drag would end without a drop or drop
// on a spot passed on the way: both come later on a busy machine.
async function dropOn(app, source, point, frame) {
  const window = await app.geometry()
  const from = { x: source.from.x - window.x, y: source.from.y - window.y }
  const mark = source.mark()
  await drag(app, from, point, {
    steps: 12,
    watch: frame ?? true,
    arrived: () => source.accepted(mark),
    released: () => source.ended(mark),
  })
}

describe('a drop on the window', () => {
  const requests = []
  const server = createServer((request, response) => {
    requests.push(request.url)
    response.setHeader('content-type', 'text/html')
    response.end('<!doctype html><body style="background: #eee">a page of a browser run</body>')
  })
  const address = () => `http://127.0.0.1:${server.address().port}`
  before(() => new Promise((resolve) => server.listen(0, '127.0.0.1', resolve)))
  after(() => server.close())
  const running = useApp()
  let source
  beforeEach(async () => {
    const { app, display } = running
    source = await startDragSource(display, `${address()}/dropped`)
    await app.waitFor('the results', async () => (await app.execute(readGroups)).length > 0)
    // The editor loads after the results; a drag while it loads could find the page busy.
    await editorShown(app)
    // A part of the page that takes drops, and a browser run's page in a frame.
    const framed = requests.length
    await app.execute(
      `
      const zone = document.createElement('div')
      zone.id = 'probe-zone'
      zone.style.cssText = 'position: fixed; left: 200px; top: 200px; width: 200px; height: 150px; background: #4a4; z-index: 1000'
      zone.addEventListener('dragover', (event) => event.preventDefault())
      zone.addEventListener('drop', (event) => {
        event.preventDefault()
        window.__dropped = event.dataTransfer.getData('text/uri-list').trim()
      })
      const frame = document.createElement('iframe')
      frame.id = 'probe-frame'
      frame.src = arguments[0]
      frame.style.cssText = 'position: fixed; left: 500px; top: 200px; width: 300px; height: 200px; z-index: 1000'
      document.body.append(zone, frame)`,
      `${address()}/frame`,
    )
    await app.waitFor('the frame', () => requests.slice(framed).includes('/frame'))
  })
  afterEach(() => source?.stop())

  it('reaches a part of the page that takes drops as an ordinary drop event', async () => {
    const { app } = running
    await dropOn(app, source, await app.execute(centre('#probe-zone')))
    await app.waitFor('the drop', () => app.execute('return window.__dropped'))
    assert.equal(await app.execute('return window.__dropped'), `${address()}/dropped`)
  })

  for (const [where, selector, frame] of [
    ['the output', '[data-testid=output-group]', undefined],
    ['a browser run’s page', '#probe-frame', '#probe-frame'],
  ]) {
    it(`opens nothing when dropped on ${where}`, async () => {
      const { app } = running
      const earlier = requests.length
      await dropOn(app, source, await app.execute(centre(selector)), frame)
      // Time for the dropped address to be opened, which it must not be.
      await sleep(1000)
      assert.deepEqual(requests.slice(earlier), [])
      assert.equal(await app.url(), 'tessik://localhost/index.html')
    })
  }
})

describe('the window’s state', () => {
  const running = useApp()
  const invoke = (command, args) =>
    running.app.evaluate(`window.tessikHost.invoke(arguments[0], arguments[1])`, command, args)
  // The window's buttons end the title bar: minimise, maximise and close.
  const maximizeButton = `const button = document.querySelector('header > button:nth-last-of-type(2)')
    return { label: button.getAttribute('aria-label'), icon: button.querySelector('path').getAttribute('d') }`
  const wmState = async (change, ...states) =>
    running.display.x('wmctrl', ['-i', '-r', await running.app.windowId(), '-b', [change, ...states].join(',')])
  beforeEach(() => running.app.waitFor('the window buttons', () => running.app.execute(maximizeButton)))

  it('shows Restore on the maximise button while maximised, whoever maximised it', async () => {
    const { app } = running
    const normal = await app.execute(maximizeButton)
    assert.equal(normal.label, 'Maximize')
    for (const [maximize, restore] of [
      [
        () => wmState('add', 'maximized_vert', 'maximized_horz'),
        () => wmState('remove', 'maximized_vert', 'maximized_horz'),
      ],
      [
        () => app.execute(`document.querySelector('header > button:nth-last-of-type(2)').click()`),
        () => app.execute(`document.querySelector('header > button:nth-last-of-type(2)').click()`),
      ],
    ]) {
      await maximize()
      const shown = await app.waitFor('the Restore button', async () => {
        const button = await app.execute(maximizeButton)
        return button.label === 'Restore' ? button : null
      })
      assert.notEqual(shown.icon, normal.icon)
      await restore()
      await app.waitFor('the Maximize button', async () => (await app.execute(maximizeButton)).label === 'Maximize')
      assert.deepEqual(await app.execute(maximizeButton), normal)
    }
  })

  it('answers the window queries from the window itself', async () => {
    const { app } = running
    const geometry = await app.geometry()
    const answers = {}
    for (const query of [
      'is_maximizable',
      'is_minimizable',
      'is_closable',
      'is_enabled',
      'is_always_on_top',
      'outer_position',
    ]) {
      answers[query] = (await invoke(`plugin:window|${query}`)).value
    }
    assert.deepEqual(answers, {
      is_maximizable: true,
      is_minimizable: true,
      is_closable: true,
      is_enabled: true,
      is_always_on_top: false,
      outer_position: { x: geometry.x, y: geometry.y },
    })
    await wmState('add', 'above')
    await app.waitFor('kept on top', async () => (await invoke('plugin:window|is_always_on_top')).value === true)
    await wmState('remove', 'above')
    await app.waitFor('no longer on top', async () => (await invoke('plugin:window|is_always_on_top')).value === false)
  })
})

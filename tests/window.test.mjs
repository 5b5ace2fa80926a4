// The frameless window as the shell keeps it: no browser menu of WebKit's own, drops
// that stay events of the page, and the window's state as the page and its buttons see it.
import { after, before, describe, it } from 'node:test'
import assert from 'node:assert/strict'
import { spawn } from 'node:child_process'
import { createServer } from 'node:http'
import { join } from 'node:path'
import { setTimeout as sleep } from 'node:timers/promises'
import { launch, root, startDisplay, waitFor } from './harness.mjs'
import { editorShown, readGroups } from './page-probe.mjs'

const centre = (selector) => `
  const r = document.querySelector(${JSON.stringify(selector)})?.getBoundingClientRect()
  return r && r.width > 0 ? { x: Math.round(r.left + r.width / 2), y: Math.round(r.top + r.height / 2) } : null`

describe('the menus of the window', () => {
  let display
  let app
  before(async () => {
    display = await startDisplay({ windowManager: true })
    app = await launch({ display })
    await app.waitFor('the results', async () => (await app.execute(readGroups)).length > 0)
    // A text field such as the dialogs have.
    await app.execute(`const field = document.createElement('input')
      field.id = 'probe-field'
      field.style.cssText = 'position: fixed; left: 300px; top: 300px; width: 200px; z-index: 1000'
      document.body.append(field)`)
  })
  after(async () => {
    await app?.close()
    await display?.stop()
  })

  for (const [where, selector, menu] of [
    ['the output pane', '.output .group', false],
    ['the title bar', 'header .grow[data-drag-region]', false],
    ['a text field', '#probe-field', true],
  ]) {
    it(`${menu ? 'opens the editing menu' : 'opens no menu of WebKit’s'} on a right click on ${where}`, async () => {
      const spot = await app.waitFor(where, () => app.execute(centre(selector)))
      await app.pointerTo(spot.x, spot.y)
      await display.x('xdotool', ['click', '3'])
      try {
        if (menu) await app.waitFor('the menu', async () => (await display.popups()).length === 1)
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
async function dropOn(app, source, point, frame) {
  const geometry = await app.geometry()
  const to = { x: geometry.x + point.x, y: geometry.y + point.y }
  const origin = frame
    ? await app.execute(
        `const frame = document.querySelector(arguments[0]), r = frame.getBoundingClientRect()
         return { x: r.left + frame.clientLeft, y: r.top + frame.clientTop }`,
        frame,
      )
    : { x: 0, y: 0 }
  const inPage = (script) => (frame ? app.executeInFrame(frame, script) : app.execute(script))
  await inPage(`window.__dragAt = null
    if (!window.__dragWatched) {
      window.__dragWatched = true
      addEventListener('dragover', (e) => { window.__dragAt = { x: e.clientX, y: e.clientY } }, true)
    }`)
  const mark = source.mark()
  await app.display.x('xdotool', [
    'mousemove',
    '--sync',
    String(source.from.x),
    String(source.from.y),
    'mousedown',
    '1',
  ])
  for (let step = 1; step <= 12; step++) {
    const x = Math.round(source.from.x + ((to.x - source.from.x) * step) / 12)
    const y = Math.round(source.from.y + ((to.y - source.from.y) * step) / 12)
    await app.display.x('xdotool', ['mousemove', '--sync', String(x), String(y)])
    await sleep(40)
  }
  // Released before the page under the pointer has seen the drag there, and before the
  // source has heard that it takes the drop, the drag would end without a drop or drop
  // on a spot passed on the way: both come later on a busy machine. GTK's drag source
  // sends no position while it awaits the answer to the one before, so a hand's slight
  // stir at the point is what carries the last one there.
  await app.waitFor('the page to take the drag at the point', async () => {
    const at = await inPage('return window.__dragAt')
    if (at && Math.abs(at.x + origin.x - point.x) <= 2 && Math.abs(at.y + origin.y - point.y) <= 2) {
      return source.accepted(mark)
    }
    const stir = [String(to.x + 1), String(to.y), 'mousemove', '--sync', String(to.x), String(to.y)]
    await app.display.x('xdotool', ['mousemove', '--sync', ...stir])
    return false
  })
  await app.display.x('xdotool', ['mouseup', '1'])
  await app.waitFor('the drag to end', () => source.ended(mark))
}

describe('a drop on the window', () => {
  const requests = []
  const server = createServer((request, response) => {
    requests.push(request.url)
    response.setHeader('content-type', 'text/html')
    response.end('<!doctype html><body style="background: #eee">a page of a browser run</body>')
  })
  let display
  let app
  let source
  before(async () => {
    await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve))
    display = await startDisplay({ windowManager: true })
    app = await launch({ display })
    source = await startDragSource(display, `http://127.0.0.1:${server.address().port}/dropped`)
    await app.waitFor('the results', async () => (await app.execute(readGroups)).length > 0)
    // The editor loads after the results; a drag while it loads could find the page busy.
    await editorShown(app)
    // A part of the page that takes drops, and a browser run's page in a frame.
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
      `http://127.0.0.1:${server.address().port}/frame`,
    )
    await app.waitFor('the frame', () => requests.includes('/frame'))
  })
  after(async () => {
    source?.stop()
    await app?.close()
    await display?.stop()
    server.close()
  })

  it('reaches a part of the page that takes drops as an ordinary drop event', async () => {
    await dropOn(app, source, await app.execute(centre('#probe-zone')))
    await app.waitFor('the drop', () => app.execute('return window.__dropped'))
    assert.equal(await app.execute('return window.__dropped'), `http://127.0.0.1:${server.address().port}/dropped`)
  })

  for (const [where, selector, frame] of [
    ['the output', '.output .group', undefined],
    ['a browser run’s page', '#probe-frame', '#probe-frame'],
  ]) {
    it(`opens nothing when dropped on ${where}`, async () => {
      const earlier = requests.length
      await dropOn(app, source, await app.execute(centre(selector)), frame)
      await sleep(1000)
      assert.deepEqual(requests.slice(earlier), [])
      assert.equal(await app.url(), 'tessik://localhost/index.html')
    })
  }
})

describe('the window’s state', () => {
  let display
  let app
  const invoke = (command, args) => app.evaluate(`window.tessikHost.invoke(arguments[0], arguments[1])`, command, args)
  const maximizeButton = `const button = document.querySelectorAll('header button.wc')[1]
    return { label: button.getAttribute('aria-label'), icon: button.querySelector('path').getAttribute('d') }`
  const wmState = async (change, ...states) =>
    display.x('wmctrl', ['-i', '-r', await app.windowId(), '-b', [change, ...states].join(',')])
  before(async () => {
    display = await startDisplay({ windowManager: true })
    app = await launch({ display, env: { LANGUAGE: 'en' } })
    await app.waitFor('the window buttons', () => app.execute(maximizeButton))
  })
  after(async () => {
    await app?.close()
    await display?.stop()
  })

  it('shows Restore on the maximise button while maximised, whoever maximised it', async () => {
    const normal = await app.execute(maximizeButton)
    assert.equal(normal.label, 'Maximize')
    for (const [maximize, restore] of [
      [
        () => wmState('add', 'maximized_vert', 'maximized_horz'),
        () => wmState('remove', 'maximized_vert', 'maximized_horz'),
      ],
      [
        () => app.execute(`document.querySelectorAll('header button.wc')[1].click()`),
        () => app.execute(`document.querySelectorAll('header button.wc')[1].click()`),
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

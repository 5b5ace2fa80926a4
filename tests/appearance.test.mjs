// The page follows the desktop's light or dark setting, read from the portal on the
// session bus, and follows its changes while it runs.
import { after, before, describe, it } from 'node:test'
import assert from 'node:assert/strict'
import { spawn } from 'node:child_process'
import { join } from 'node:path'
import { root, withApp } from './harness.mjs'

// A private session bus: the address that dbus-daemon prints.
function startBus() {
  const daemon = spawn('dbus-daemon', ['--session', '--nofork', '--nopidfile', '--print-address=1'], {
    stdio: ['ignore', 'pipe', 'inherit'],
  })
  return new Promise((resolve, reject) => {
    let out = ''
    daemon.stdout.on('data', (chunk) => {
      out += chunk
      if (out.includes('\n')) resolve({ address: out.trim(), stop: () => daemon.kill() })
    })
    daemon.once('exit', (code) => reject(new Error(`dbus-daemon ended with ${code}`)))
  })
}

// tests/tools/fake_portal.cpp on that bus, starting at `scheme`.
function startPortal(address, scheme) {
  const portal = spawn(join(root, 'build', 'test-tools', 'fake-portal'), [scheme], {
    env: { ...process.env, DBUS_SESSION_BUS_ADDRESS: address },
    stdio: ['pipe', 'pipe', 'inherit'],
  })
  let out = ''
  portal.stdout.on('data', (chunk) => (out += chunk))
  return new Promise((resolve, reject) => {
    portal.stdout.on('data', () => {
      if (out.includes('ready\n')) {
        resolve({
          set: (value) => portal.stdin.write(value + '\n'),
          stop: () => portal.kill(),
        })
      }
    })
    portal.once('exit', (code) => reject(new Error(`fake-portal ended with ${code}`)))
  })
}

const prefersDark = (app) => app.execute(`return matchMedia('(prefers-color-scheme: dark)').matches`)

describe('the colour scheme', () => {
  let bus
  before(async () => {
    bus = await startBus()
  })
  after(() => bus?.stop())

  const onTheBus = () => ({ windowManager: false, fakeEngine: true, env: { DBUS_SESSION_BUS_ADDRESS: bus.address } })

  it('is dark when the desktop prefers dark, and changes with it', async () => {
    const portal = await startPortal(bus.address, 'dark')
    try {
      await withApp(onTheBus(), async ({ app }) => {
        await app.waitFor('the dark scheme', async () => (await prefersDark(app)) === true)
        portal.set('light')
        await app.waitFor('the light scheme', async () => (await prefersDark(app)) === false)
        portal.set('dark')
        await app.waitFor('the dark scheme again', async () => (await prefersDark(app)) === true)
      })
    } finally {
      portal.stop()
    }
  })

  it('is light without a portal to ask', () =>
    withApp(onTheBus(), async ({ app }) => {
      await new Promise((r) => setTimeout(r, 500))
      assert.equal(await prefersDark(app), false)
    }))
})

// The page follows the desktop's light or dark setting, read from the portal on the
// session bus, and follows its changes while it runs; without a portal it keeps what
// GTK's own settings say.
import { after, before, describe, it } from 'node:test'
import assert from 'node:assert/strict'
import { spawn } from 'node:child_process'
import { mkdirSync, writeFileSync } from 'node:fs'
import { join } from 'node:path'
import { setTimeout as sleep } from 'node:timers/promises'
import { root, tempDir, withApp } from './harness.mjs'

// A session bus that starts no service by itself: no portal comes on it but the one a
// test starts.
const busConfig = `<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=/tmp</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
`

// A private session bus: the address that dbus-daemon prints.
function startBus() {
  const config = join(tempDir('tessik-bus-'), 'session.conf')
  writeFileSync(config, busConfig)
  const daemon = spawn('dbus-daemon', [`--config-file=${config}`, '--nofork', '--nopidfile', '--print-address=1'], {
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

// What passes on the bus, as dbus-monitor writes it: `seen(pattern)` tells whether a
// line matches.
function watchBus(address) {
  const monitor = spawn('dbus-monitor', ['--address', address], { stdio: ['ignore', 'pipe', 'ignore'] })
  let out = ''
  monitor.stdout.on('data', (chunk) => (out += chunk))
  return { seen: (pattern) => pattern.test(out), stop: () => monitor.kill() }
}

// GTK's own settings in a configuration folder of their own, preferring a dark theme when `dark`.
function gtkSettings(dark) {
  const config = tempDir('tessik-config-')
  mkdirSync(join(config, 'gtk-3.0'))
  writeFileSync(join(config, 'gtk-3.0', 'settings.ini'), `[Settings]\ngtk-application-prefer-dark-theme=${dark}\n`)
  return config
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

  // The host asks the portal once it starts, and the bus answers at once that there is
  // none: once that answer has passed, the scheme is what GTK's own settings make it.
  for (const [scheme, dark] of [
    ['light', false],
    ['dark', true],
  ]) {
    it(`is ${scheme} without a portal to ask, as GTK's own settings are`, async () => {
      const monitor = watchBus(bus.address)
      try {
        const options = onTheBus()
        options.env.XDG_CONFIG_HOME = gtkSettings(dark)
        await withApp(options, async ({ app }) => {
          await app.waitFor('the answer that no portal is there', () =>
            monitor.seen(/^error .*ServiceUnknown.*\n\s+string "[^"\n]*org\.freedesktop\.portal\.Desktop/m),
          )
          // A change would take a moment to reach the page: time for one, which must not come.
          await sleep(500)
          assert.equal(await prefersDark(app), dark)
        })
      } finally {
        monitor.stop()
      }
    })
  }
})

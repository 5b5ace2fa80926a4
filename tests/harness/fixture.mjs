// The one way a test gets the program: a display of its own with the program started
// on it, both ended after the test whatever happened, so that no test depends on what
// another left behind and each runs alone as well as with the rest.
import { afterEach, beforeEach } from 'node:test'
import { existsSync, readFileSync } from 'node:fs'
import { join } from 'node:path'
import { launch } from './app.mjs'
import { dataWithSession, fakeEngine, tempDir } from './data.mjs'
import { startDisplay } from './display.mjs'
import { waitFor } from './wait.mjs'

/**
 * Starts a display and the program on it. Options, all optional:
 * - `windowManager`: the display has one (true unless false);
 * - `session`: the saved session of a fresh data folder (what `dataWithSession` takes);
 *   `dataHome`: the data folder itself (a fresh empty one when neither is given);
 * - `fakeEngine`: true, or { silent }, for tests/fixtures/fake-engine.mjs as the engine;
 * - `env`: environment variables over LANGUAGE=en;
 * - `exitStatus`: keep the program's exit status, for `exited()` and `status()`;
 * - what `launch` takes besides: `args`, `seams`, `program`, `cwd`, `cacheHome`, `resourceDir`.
 * Gives { display, app, dataHome, cacheHome, engine, restart, exited, status, stop }, in
 * `running` when given.
 */
export async function startApp(
  {
    windowManager = true,
    session,
    dataHome = session ? dataWithSession(session) : tempDir('tessik-data-'),
    cacheHome = tempDir('tessik-cache-'),
    fakeEngine: fake,
    env = {},
    exitStatus = false,
    ...rest
  } = {},
  running = {},
) {
  const engine = fake ? fakeEngine(fake === true ? {} : fake) : undefined
  const exitFile = exitStatus ? join(tempDir(), 'status') : undefined
  const display = await startDisplay({ windowManager })
  const options = {
    display,
    dataHome,
    cacheHome,
    exitFile,
    resourceDir: engine?.dir,
    ...rest,
    env: { LANGUAGE: 'en', ...env },
  }
  Object.assign(running, { display, dataHome, cacheHome, engine })
  const exited = () => existsSync(exitFile) && readFileSync(exitFile, 'utf8').trim() !== ''
  Object.assign(running, {
    /** Ends the program and starts it again with the same options, as `running.app`. */
    async restart() {
      await running.app.close()
      running.app = await launch(options)
      return running.app
    },
    /** Whether the program has ended (with `exitStatus`). */
    exited,
    /** The program's exit status, once it has ended (with `exitStatus`). */
    async status(timeout = 15000) {
      await waitFor('the program to end', exited, { timeout })
      return readFileSync(exitFile, 'utf8').trim()
    },
    async stop() {
      await running.app?.close()
      await display.stop()
    },
  })
  try {
    running.app = await launch(options)
  } catch (error) {
    await display.stop()
    throw error
  }
  return running
}

/** Runs `body` with the program started as `startApp` does, and ends it after. */
export async function withApp(options, body) {
  const running = await startApp(options)
  try {
    return await body(running)
  } finally {
    await running.stop()
  }
}

/**
 * Starts the program as `startApp` does before each test of the enclosing describe, and
 * ends it after. `options` is what `startApp` takes, or a function that gives it, called
 * before each test (after the describe's `before` hooks). Gives an object whose fields
 * are what `startApp` gives, for the test that runs.
 */
export function useApp(options = {}) {
  const current = {}
  beforeEach(() => startApp(typeof options === 'function' ? options() : options, current))
  afterEach(async () => {
    try {
      await current.stop?.()
    } finally {
      for (const key of Object.keys(current)) delete current[key]
    }
  })
  return current
}

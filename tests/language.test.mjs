// The interface language of a first start follows the user's locale settings,
// LANGUAGE included, even when the locale itself is not installed.
import { describe, it } from 'node:test'
import assert from 'node:assert/strict'
import { withApp } from './harness.mjs'

describe('the first start’s language', () => {
  const cases = [
    { env: { LANGUAGE: 'pt_BR', LANG: 'C.UTF-8' }, lang: 'pt-BR', minimize: 'Minimizar' },
    { env: { LANGUAGE: '', LANG: 'ja_JP.UTF-8' }, lang: 'ja', minimize: '最小化' },
    { env: { LANGUAGE: '', LANG: 'C.UTF-8' }, lang: 'en', minimize: 'Minimize' },
  ]
  for (const { env, lang, minimize } of cases) {
    it(`is ${lang} with LANGUAGE=${env.LANGUAGE} and LANG=${env.LANG}`, () =>
      withApp({ windowManager: false, env: { LC_ALL: '', LC_MESSAGES: '', ...env } }, async ({ app }) => {
        const shown = await app.waitFor('the window buttons', () =>
          app.execute(`
            // The window's buttons end the title bar: minimise, maximise and close.
            const button = document.querySelector('header > button:nth-last-of-type(3)')
            return button && { lang: document.documentElement.lang, minimize: button.getAttribute('aria-label') }`),
        )
        assert.deepEqual(shown, { lang, minimize })
      }))
  }
})

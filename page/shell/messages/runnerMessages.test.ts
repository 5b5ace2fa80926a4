// The engine writes the English text beside each message id of its own, for a
// page that does not know the id; it must read as the catalogue's.
import { describe, expect, it } from 'vitest'
import { RUNNER_MESSAGES } from '../../../runner/lib/failure.mjs'
import { en } from './en'

describe("the engine's own message texts", () => {
  it('are the English catalogue texts of their ids, and the catalogue has no engine id the engine lacks', () => {
    const engineIds = Object.keys(en).filter((key) => /^e[A-Z]/.test(key))
    expect(Object.keys(RUNNER_MESSAGES).sort()).toEqual(engineIds.sort())
    for (const [id, text] of Object.entries(RUNNER_MESSAGES))
      expect([id, en[id as keyof typeof en]]).toEqual([id, text])
  })
})

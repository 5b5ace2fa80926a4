import { describe, expect, it } from 'vitest'
import type { Component } from 'svelte'
import { start } from './startup'

const Root = (() => {}) as unknown as Component

describe('page start', () => {
  it('loads the editor texts for the start language before the root, then mounts it', async () => {
    const steps: string[] = []
    await start('ja', {
      loadEditorTexts: async (language) => void steps.push(`texts ${language}`),
      loadRoot: async () => (steps.push('root'), Root),
      mountRoot: (root) => void steps.push(root === Root ? 'mounted' : 'wrong root'),
    })
    expect(steps).toEqual(['texts ja', 'root', 'mounted'])
  })

  it('still mounts when the editor texts fail to load', async () => {
    let mounted = false
    await start('pt', {
      loadEditorTexts: () => Promise.reject(new Error('chunk missing')),
      loadRoot: async () => Root,
      mountRoot: () => (mounted = true),
    })
    expect(mounted).toBe(true)
  })
})

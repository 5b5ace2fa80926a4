// The import check's two rules on small made-up graphs: no circles, and page
// folders that import only downwards.
import assert from 'node:assert/strict'
import { describe, it } from 'node:test'
import { cycles, folderBreaks } from './import-cycles.mjs'

const root = '/repo'

/** A graph from "from -> to" pairs of paths relative to the root. */
function graphOf(...edges) {
  const graph = new Map()
  for (const edge of edges) {
    const [from, to] = edge.split(' -> ').map((path) => `${root}/${path}`)
    graph.set(from, [...(graph.get(from) ?? []), to])
    if (!graph.has(to)) graph.set(to, [])
  }
  return graph
}

describe('folderBreaks', () => {
  it('lets a folder import from itself and from lower layers', () => {
    const graph = graphOf(
      'page/frame/App.svelte -> page/results/OutputPane.svelte',
      'page/frame/panels/About.svelte -> page/shell/version.ts',
      'page/results/webview/channel.ts -> page/workspace/model.ts',
      'page/workspace/tab.svelte.ts -> page/workspace/values.ts',
      'page/shell/clock.ts -> protocol/messages.ts',
      'page/results/Pane.test.ts -> page/test/fakes.ts',
      'page/test/fakes.ts -> page/results/webview/channel.ts',
      'page/vite.config.ts -> page/editor/build/monacoBuild.ts',
    )
    assert.deepEqual(folderBreaks(graph, root), [])
  })

  for (const [name, edge] of [
    ['upwards', 'page/workspace/files.ts -> page/results/values.ts'],
    ['to the top', 'page/shell/main.ts -> page/frame/App.svelte'],
    ['to a neighbour in the same layer', 'page/results/Pane.svelte -> page/editor/fontStack.ts'],
    ['from the protocol into the page', 'protocol/messages.ts -> page/shell/clock.ts'],
    ['to the test helpers from a module that is no test', 'page/workspace/tab.svelte.ts -> page/test/fakes.ts'],
  ]) {
    it(`refuses an import ${name}`, () => {
      const [from, to] = edge.split(' -> ')
      assert.deepEqual(folderBreaks(graphOf(edge), root), [[from, to]])
    })
  }
})

describe('cycles', () => {
  it('finds a circle of modules and leaves a line of them alone', () => {
    const circle = graphOf('a.ts -> b.ts', 'b.ts -> c.ts', 'c.ts -> a.ts', 'c.ts -> d.ts')
    assert.deepEqual(
      cycles(circle).map((group) => group.sort()),
      [[`${root}/a.ts`, `${root}/b.ts`, `${root}/c.ts`]],
    )
    assert.deepEqual(cycles(graphOf('a.ts -> b.ts', 'b.ts -> c.ts')), [])
  })
})

import { describe, expect, it, vi } from 'vitest'
import { createCommands, stepFontSize, type Command, type CommandTab } from './commands'
import { fakeCommandTab, fakeCommandTarget } from '../test/commandFakes'

describe('stepFontSize', () => {
  it.each([
    [14, 1, 15],
    [14, -1, 13],
    [40, 1, 40],
    [8, -1, 8],
    [39, 1, 40],
    [9, -1, 8],
    [22, 0, 14],
    [8, 0, 14],
    // A size out of range (a hand-edited session) is brought back at the first step.
    [60, -1, 40],
    [3, 1, 8],
  ])('%i stepped by %i is %i', (size, step, expected) => {
    const settings = { fontSize: size }
    stepFontSize(settings, step)
    expect(settings.fontSize).toBe(expected)
  })

  it('returns to 14 after several steps up', () => {
    const settings = { fontSize: 14 }
    for (let i = 0; i < 5; i++) stepFontSize(settings, 1)
    expect(settings.fontSize).toBe(19)
    stepFontSize(settings, 0)
    expect(settings.fontSize).toBe(14)
  })
})

function fakeTarget(tab: CommandTab | null = fakeCommandTab()) {
  return { ...fakeCommandTarget(tab), tab }
}

type Fakes = ReturnType<typeof fakeTarget>

describe('commands', () => {
  const cases: [Command, (fakes: Fakes) => void][] = [
    ['newTab', ({ workspace }) => expect(workspace.add).toHaveBeenCalledWith()],
    ['reopenTab', ({ workspace }) => expect(workspace.reopen).toHaveBeenCalled()],
    ['open', ({ workspace }) => expect(workspace.open).toHaveBeenCalledWith()],
    ['save', ({ workspace, tab }) => expect(workspace.save).toHaveBeenCalledWith(tab)],
    ['saveAs', ({ workspace, tab }) => expect(workspace.save).toHaveBeenCalledWith(tab, true)],
    ['exportOutput', ({ workspace, tab }) => expect(workspace.exportOutput).toHaveBeenCalledWith(tab)],
    ['closeTab', ({ workspace }) => expect(workspace.close).toHaveBeenCalledWith('active')],
    ['closeOtherTabs', ({ workspace }) => expect(workspace.closeOthers).toHaveBeenCalledWith('active')],
    ['nextTab', ({ workspace }) => expect(workspace.cycle).toHaveBeenCalledWith(1)],
    ['previousTab', ({ workspace }) => expect(workspace.cycle).toHaveBeenCalledWith(-1)],
    ['preferences', ({ target }) => expect(target.openPanel).toHaveBeenCalledWith('prefs')],
    ['run', ({ tab }) => expect(tab!.run).toHaveBeenCalled()],
    ['stop', ({ tab }) => expect(tab!.stop).toHaveBeenCalled()],
    ['clearResults', ({ tab }) => expect(tab!.clear).toHaveBeenCalled()],
    ['runOnWeb', ({ tab }) => expect(tab!.setRuntime).toHaveBeenCalledWith('browser')],
    ['workdir', ({ workspace, tab }) => expect(workspace.setWorkdir).toHaveBeenCalledWith(tab)],
    ['formatCode', ({ editor }) => expect(editor.format).toHaveBeenCalled()],
    ['magicComment', ({ editor }) => expect(editor.magic).toHaveBeenCalled()],
    ['blockComment', ({ editor }) => expect(editor.action).toHaveBeenCalledWith('editor.action.blockComment')],
    ['replace', ({ editor }) => expect(editor.action).toHaveBeenCalledWith('editor.action.startFindReplaceAction')],
    ['managePackages', ({ target }) => expect(target.openPanel).toHaveBeenCalledWith('packages')],
    ['snippetLibrary', ({ target }) => expect(target.openSnippetLibrary).toHaveBeenCalled()],
    ['createSnippet', ({ target }) => expect(target.snippetFromEditor).toHaveBeenCalled()],
    ['envVars', ({ target }) => expect(target.openPanel).toHaveBeenCalledWith('env')],
    ['showConsole', ({ target }) => expect(target.settings.showConsole).toBe(true)],
    ['fontUp', ({ target }) => expect(target.settings.fontSize).toBe(15)],
    ['fontDown', ({ target }) => expect(target.settings.fontSize).toBe(13)],
    ['fontReset', ({ target }) => expect(target.settings.fontSize).toBe(14)],
    ['fullscreen', ({ target }) => expect(target.toggleFullscreen).toHaveBeenCalled()],
    ['news', ({ target }) => expect(target.openPanel).toHaveBeenCalledWith('news')],
    ['updates', ({ target }) => expect(target.openPanel).toHaveBeenCalledWith('updates')],
    ['log', ({ target }) => expect(target.openPanel).toHaveBeenCalledWith('log')],
    ['about', ({ target }) => expect(target.openPanel).toHaveBeenCalledWith('about')],
  ]

  it('has one case here for each command', () => {
    expect(cases.map(([name]) => name).sort()).toEqual(Object.keys(createCommands(fakeTarget().target)).sort())
  })

  it.each(cases)('%s', (name, check) => {
    const fakes = fakeTarget()
    createCommands(fakes.target)[name]()
    check(fakes)
  })

  it('switches a browser tab back to the node runtime', () => {
    const fakes = fakeTarget(fakeCommandTab({ runtime: 'browser' }))
    createCommands(fakes.target).runOnWeb()
    expect(fakes.tab!.setRuntime).toHaveBeenCalledWith('node')
  })

  // Made while a tab and an editor were there, which are gone by the time the command runs.
  it.each<Command>([
    'save',
    'saveAs',
    'exportOutput',
    'closeTab',
    'closeOtherTabs',
    'run',
    'stop',
    'clearResults',
    'runOnWeb',
    'workdir',
    'formatCode',
    'magicComment',
    'blockComment',
    'replace',
  ])('%s does nothing at all once the tab or the editor it needs is gone', (name) => {
    const fakes = fakeTarget()
    const commands = createCommands(fakes.target)
    fakes.workspace.active = undefined
    fakes.target.editor.mockReturnValue(undefined)
    const settings = { ...fakes.settings }
    commands[name]()
    // Looking for the editor is allowed; acting on anything is not.
    const layout = { ...fakes.target, editor: undefined }
    const called = [fakes.tab!, fakes.workspace, fakes.editor, layout].flatMap((fakes) =>
      Object.entries(fakes).filter(([, spy]) => vi.isMockFunction(spy) && spy.mock.calls.length > 0),
    )
    expect(called.map(([method]) => method)).toEqual([])
    expect(fakes.settings).toEqual(settings)
  })
})

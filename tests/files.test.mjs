// Saving and choosing folders through the native dialogs as a new user does, with
// real key presses: names offered for unsaved tabs, the folder the dialogs start
// in, and a folder path typed and confirmed with Enter. The program starts in a
// working folder of its own, which no dialog may offer.
import { beforeEach, describe, it } from 'node:test'
import assert from 'node:assert/strict'
import { existsSync, mkdirSync, readFileSync } from 'node:fs'
import { join } from 'node:path'
import {
  chooseInMenu,
  focusEditor,
  groupsWhen,
  outputText,
  press,
  replaceCode,
  tempDir,
  typeText,
  useApp,
} from './harness.mjs'

describe('files and folders through the native dialogs', () => {
  // The home folder of the test that runs.
  let home
  const running = useApp(() => {
    home = tempDir('tessik-home-')
    return {
      session: { tabs: [{ id: 'one', code: '1 + 1' }], settings: { autoRun: true } },
      cwd: tempDir('tessik-started-in-'),
      env: { HOME: home },
    }
  })
  beforeEach(() => focusEditor(running.app))

  const languageLabel = () => running.app.execute(`return document.querySelector('[data-testid=language]').textContent`)

  // Answers the open dialog `title` as a user would: `path` typed, or the proposal as it is.
  const answer = async (title, path, done) => {
    const chooser = await running.app.fileChooser(title)
    await running.app.answerFileChooser(chooser, path, done)
  }
  const saved = (path) => running.app.waitFor(`the file ${path}`, async () => existsSync(path))

  it('offers an unsaved tab "untitled" with its language, in the home folder, then in the folder last used', async () => {
    const { app } = running
    const other = tempDir('tessik-other-')
    await press(app, 'ctrl+s')
    await answer('Save File', undefined, async () => existsSync(join(home, 'untitled.ts')))
    await saved(join(home, 'untitled.ts'))
    assert.equal(readFileSync(join(home, 'untitled.ts'), 'utf8'), '1 + 1')

    // A name without an extension keeps the tab's language.
    await press(app, 'ctrl+shift+s')
    await answer('Save File', join(other, 'notes'), async () => existsSync(join(other, 'notes')))
    await saved(join(other, 'notes'))
    await app.waitFor('the tab named by its file', async () => (await languageLabel()) === 'TypeScript')

    await press(app, 'ctrl+t')
    await focusEditor(app)
    await typeText(app, "'three'")
    await press(app, 'ctrl+s')
    await answer('Save File', undefined, async () => existsSync(join(other, 'untitled.ts')))
    await saved(join(other, 'untitled.ts'))
    assert.equal(readFileSync(join(other, 'untitled.ts'), 'utf8'), "'three'")
  })

  it('chooses a typed working folder on Enter, and then starts in it', async () => {
    const { app } = running
    const work = tempDir('tessik-work-')
    mkdirSync(join(work, 'sub'))
    await press(app, 'ctrl+t')
    await replaceCode(app, 'process.cwd()')
    await groupsWhen(app, 'the home folder as the run’s', (groups) => groups.some((g) => g.text.includes(home)))

    const runsIn = (folder) =>
      groupsWhen(app, `the run in ${folder}`, (groups) => groups.some((g) => g.text.includes(`'${folder}'`)))
    const chooseWorkdir = async (typed, folder) => {
      await chooseInMenu(app, 'Action', 'Working directory…')
      const chooser = await app.fileChooser('Open Folder')
      await app.answerFileChooser(chooser, typed, async () => (await app.execute(outputText)).includes(`'${folder}'`))
      await runsIn(folder)
    }
    await chooseWorkdir(work, work)
    // A folder named by itself is looked for where the dialog starts: the tab's folder.
    await chooseWorkdir('sub', join(work, 'sub'))
  })
})

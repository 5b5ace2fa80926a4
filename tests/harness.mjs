// Whole-program tests in the real window: an Xvfb display with a window manager,
// Debian's WebKitWebDriver, and the test build of the program (build/tessik-test),
// driven over plain WebDriver HTTP from Node. Tests import everything from here.
//
//   describe('the output', () => {
//     const running = useApp({ session: { tabs: [{ id: 'one', code: '6 * 7' }] } })
//     it('shows the result beside its line', async () => {
//       const { app } = running
//       await groupsWhen(app, 'the result', (groups) => groups.some((g) => g.text === '42'))
//     })
//   })
//
// - harness/fixture.mjs: `useApp` gives each test of a describe its own display and
//   program, ended after it; `withApp` and `startApp` do the same for one body.
// - harness/app.mjs: `launch` and the facade a test drives: scripts in the page
//   (`execute`, `evaluate`, `executeInFrame`), pictures, and the window through X.
// - harness/input.mjs: real keys and pointer (`press`, `typeText`, `clickOn` by place
//   or by name, `drag`, `focusEditor`, `replaceCode`, `retype`, `chooseInMenu`), each
//   waiting until the page has seen what it did.
// - harness/page.mjs: scripts that read what the page shows (`readGroups`, `readCode`,
//   `readTabs`, `readMenu`, `readSplit`, `cutTexts`, ...) and waits on them. The page's
//   parts are found by role, name, text or data-testid; only these scripts read the
//   editor's own lines.
// - harness/data.mjs: data folders with a saved session, a stand-in engine, the
//   engine's log; harness/programs.mjs: other programs and the engine's processes;
//   harness/display.mjs: the X display; harness/webdriver.mjs: the WebDriver client;
//   harness/png.mjs: pictures; harness/wait.mjs: `waitFor`, which every wait goes
//   through (a fixed pause only before checking that something does not happen).
export { launch, probeSeams, programEnvironment } from './harness/app.mjs'
export {
  dataWithSession,
  enginePids,
  fakeEngine,
  pinnedVersions,
  productProgram,
  root,
  savedSession,
  tempDir,
  testProgram,
} from './harness/data.mjs'
export { startDisplay } from './harness/display.mjs'
export { startApp, useApp, withApp } from './harness/fixture.mjs'
export {
  chooseInMenu,
  clickOn,
  drag,
  editorShown,
  focusEditor,
  menuWhen,
  press,
  replaceCode,
  retype,
  typeText,
} from './harness/input.mjs'
export {
  cutTexts,
  editorFontSize,
  editorView,
  groupsWhen,
  nameOf,
  openNested,
  outputText,
  readCode,
  readEntries,
  readErrorMarks,
  readGroups,
  readMenu,
  readSplit,
  readTabs,
  stuckBanner,
  tokenColour,
  welcomeResults,
} from './harness/page.mjs'
export { imageFromXwd } from './harness/png.mjs'
export { killEngineAndNext, lifetime, runProgram } from './harness/programs.mjs'
export { waitFor } from './harness/wait.mjs'

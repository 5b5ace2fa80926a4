// Debian's Chromium as the benchmarks' anchor: a page of its own in an app window, with
// nothing running beside it that a user's browser would not run either.
export const chromiumProgram = '/usr/bin/chromium'

/** Chromium's arguments to show the file `page` in an app window with the profile folder `profile`. */
export function chromiumAppArgs(page, profile) {
  return [
    `--app=file://${page}`,
    `--user-data-dir=${profile}`,
    '--no-sandbox',
    '--disable-gpu',
    '--no-first-run',
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
  ]
}

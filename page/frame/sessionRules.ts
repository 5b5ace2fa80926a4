/**
 * Whether changed run options call for running the active tab again. The first
 * options seen after the session loaded (`last` empty) are only recorded.
 */
export function rerunForOptions(last: string, current: string, autoRun: boolean): boolean {
  return last !== '' && last !== current && autoRun
}

/** Whether the release notes are due: the news last seen is not this version's. */
export function newsDue(seen: string, version: string): boolean {
  return seen !== version
}

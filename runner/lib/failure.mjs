// Failures that reach the page: an English text, and where one fits a message
// record whose id the page translates. Every text the engine shows under one
// of its own message ids comes from the table here, which a page test holds
// equal to the English catalogue.

/** English texts of the message ids that only the engine sends. */
export const RUNNER_MESSAGES = {
  eNotFile: 'Not a regular file.',
  eTooBig: 'File too large (the limit is 5 MB).',
  eNotDirectory: 'Not a directory.',
  eNotFound: 'File or directory not found.',
  eNoAccess: 'Permission denied.',
  eNoPackage: 'Package not found: {spec}',
  eNoVersion: 'Version not found: {spec}',
  eConflict: '{spec} needs versions other than the ones already installed.',
  eBadName: 'Invalid name: {spec}',
  eOffline: 'Cannot reach the npm registry. Check your connection.',
  eNpmSilent: 'npm failed without saying why.',
  eNpmMissing: 'npm was not found. Install Node.js with npm.',
  eNpmSlow: 'npm took too long and was stopped.',
  eNodeOnly: 'Error: “{name}” only exists in Node.js. Turn the Web switch off or use another module.',
  eDecorators: 'SyntaxError: Tessik does not accept decorators yet.',
  eAccessor: 'SyntaxError: “accessor” is part of decorators, which Tessik does not accept yet.',
  eLoop: 'RangeError: possible infinite loop on line {line}. Loop protection stopped it.',
  eTerminated: 'Process terminated ({signal}).',
  eOutputLimit: 'Output limit reached ({n} entries).',
  eNeverSettled: 'Execution ended on an await that never settled.',
  eOutputSize: 'Output limit reached ({n} MB).',
  eEntryTooLarge: 'Error: this output is too large to show (the limit is {n} MB).',
  eRunNotJson: 'Error: the run’s process sent a message that is not JSON, so the run was ended.',
  eRunTooLong: 'Error: the run’s process sent a message longer than {n} bytes, so the run was ended.',
  eRunUnpassable: 'Error: the run’s process sent a message that cannot be passed on, so the run was ended.',
  eRunNoStart: 'Error: the run’s process could not start: {message}',
  eRunNoChannel: 'Error: the run’s process could not start: its channel to the engine is closed.',
  eRunNoReady: 'Error: the run’s process did not start within {n} s.',
  eRunEndedEarly: 'Error: the run’s process ended before the run started (exit status {n}).',
  eBrowserPackages: 'Error: the packages could not be made ready for the browser.\n{message}',
  eNoRuns: 'The engine cannot run code: {message}',
  eSessionRead: 'Cannot read the session: {message}',
  eSessionSave: 'Cannot save the session: {message}',
  eSessionUnreadable: 'The session file could not be read. It was kept as {path}.',
  eSessionStuck: 'The session file {path} cannot be read, nor moved aside: {message}',
  eSessionNoCopy: 'Part of the session file {path} cannot be used, and no copy of it can be kept: {message}',
  eProgramMissing: '{name} was not found.',
  eProgramNoStart: '{name} could not start: {message}',
  eProgramLate: '{name} did not start in time.',
  eProgramSlow: '{name} took too long and was stopped.',
  eProgramFailed: '{name} failed: {message}',
  eNpmAnswer: 'npm gave a search answer that is not JSON.',
  eNoSearch: 'Search is not available from this registry. To install a package, type its name@version.',
  eLinkLoop: 'Too many levels of symbolic links.',
}

/** An error whose message is shown as it is; `msg` is set when an id fits. */
export class Failure extends Error {
  constructor(text, msg) {
    super(text)
    this.name = 'Failure'
    if (msg) this.msg = msg
  }
}

/**
 * The English text and the message record of a runner-only message id, its
 * placeholders filled from `args`: what an entry or a failure carries.
 * @param {keyof typeof RUNNER_MESSAGES} id
 * @param {Record<string, string | number>} [args]
 */
export function runnerMessage(id, args) {
  const text = RUNNER_MESSAGES[id].replace(/\{(\w+)\}/g, (whole, name) =>
    args && Object.hasOwn(args, name) ? String(args[name]) : whole,
  )
  return { text, msg: args ? { id, args } : { id } }
}

/**
 * The failure for a runner-only message id, with its English text filled in.
 * @param {keyof typeof RUNNER_MESSAGES} id
 * @param {Record<string, string | number>} [args]
 */
export function failure(id, args) {
  const { text, msg } = runnerMessage(id, args)
  return new Failure(text, msg)
}

const SYSTEM_IDS = {
  ENOENT: 'eNotFound',
  EACCES: 'eNoAccess',
  EPERM: 'eNoAccess',
  EROFS: 'eNoAccess',
  ENOTDIR: 'eNotDirectory',
  EISDIR: 'eNotFile',
  ELOOP: 'eLinkLoop',
}

/** Turns a system error into the failure the page understands, or keeps its text. */
export function systemFailure(error) {
  const id = SYSTEM_IDS[error?.code]
  return id ? failure(id) : new Failure(error?.message ?? String(error))
}

// One row of `make bench`'s table. A benchmark calls `report` once per measure
// it owns; `bench/run` collects the rows of every script and prints them as one
// table with the machine's load, so each figure stands beside the anchor that
// was measured in the same run.
import { loadavg } from 'node:os'

const MARK = '@bench '

/**
 * measure: what the user feels, in words ("10,000-line flood, console open: longest frame").
 * anchor: what it is compared with, measured in the same run ("idle frame of the same window").
 * anchorValue, value: numbers in `unit` ("ms", "MiB", "x").
 * target: the target in words ("<= 50 ms", "<= 1.2x anchor").
 * met: whether the target is met, decided by the script that knows the rule.
 */
export function report({ measure, anchor, anchorValue, value, unit, target, met }) {
  const row = { measure, anchor, anchorValue, value, unit, target, met, load: loadavg()[0] }
  console.log(MARK + JSON.stringify(row))
}

/** The rows among a script's output lines, in order. */
export function rowsOf(text) {
  return text
    .split('\n')
    .filter((line) => line.startsWith(MARK))
    .map((line) => JSON.parse(line.slice(MARK.length)))
}

// Prints the rows that the benchmarks reported (read from standard input) as
// one table: measure, anchor, Tessik, ratio, target, whether it is met, and the
// load average when the row was measured.
import { readFileSync } from 'node:fs'
import { rowsOf } from './report.mjs'

const rows = rowsOf(readFileSync(0, 'utf8'))
const number = (value, unit) => (value == null ? '-' : `${+value.toFixed(value < 10 ? 2 : 1)} ${unit}`)
const table = [
  ['measure', 'anchor', 'anchor value', 'Tessik', 'ratio', 'target', 'met', 'load'],
  ...rows.map((row) => [
    row.measure,
    row.anchor,
    number(row.anchorValue, row.unit),
    number(row.value, row.unit),
    row.anchorValue ? `${(row.value / row.anchorValue).toFixed(2)}x` : '-',
    row.target,
    row.met ? 'yes' : 'NO',
    row.load.toFixed(2),
  ]),
]
const widths = table[0].map((_, column) => Math.max(...table.map((cells) => String(cells[column]).length)))
const line = (cells) => '| ' + cells.map((cell, column) => String(cell).padEnd(widths[column])).join(' | ') + ' |'
console.log('\n' + line(table[0]))
console.log('|' + widths.map((width) => '-'.repeat(width + 2)).join('|') + '|')
for (const cells of table.slice(1)) console.log(line(cells))

// The engine: reads one JSON request per line on standard input and writes one
// JSON event per line on standard output.
import { createInterface } from 'node:readline'

const input = createInterface({ input: process.stdin, crlfDelay: Infinity })
input.on('line', () => {})
input.on('close', () => process.exitCode = 0)

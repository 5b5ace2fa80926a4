// What a run's own PID namespace costs: the median time to start and end
// `node -e 0` behind each way the engine can isolate a run process (the run
// launcher where namespaces are refused), beside starting it plainly. The warm spare pays this ahead of the run, so a run's
// start does not wait for it (bench/runs.mjs measures that start).
import { spawnSync } from 'node:child_process'
import { ISOLATIONS, LAUNCHED } from '../runner/lib/runs/isolation.mjs'
import { median } from './lib/timing.mjs'

const ROUNDS = 21

function startTime(prefix) {
  const times = []
  for (let i = 0; i < ROUNDS; i++) {
    const [file, ...args] = [...prefix, process.execPath, '-e', '0']
    const started = performance.now()
    const result = spawnSync(file, args)
    if (result.status !== 0) return null
    times.push(performance.now() - started)
  }
  return median(times)
}

const plain = startTime([])
console.log(`node -e 0, plain: median ${plain.toFixed(1)} ms`)
for (const { name, prefix } of [...ISOLATIONS, LAUNCHED]) {
  const time = startTime(prefix)
  if (time === null) console.log(`${name}: refused by this system`)
  else console.log(`${name}: median ${time.toFixed(1)} ms (+${(time - plain).toFixed(1)} ms)`)
}

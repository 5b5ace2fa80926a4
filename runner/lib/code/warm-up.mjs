// The compilers load and compile their own code on first use, which made a
// first run of a small TypeScript program four times as slow as the next.
// While the engine is idle after its start, samples go through them, one in
// each turn of the event loop, so that a run or a request that comes
// meanwhile waits for one sample at most.

function plainSample(copies) {
  const lines = []
  for (let i = 0; i < copies; i++) {
    lines.push(
      `const value${i} = ${i} * 2 + 1`,
      `let text${i} = \`item \${value${i}}\` // ?`,
      `const list${i} = [value${i}, 'a', "b", null, true, { key: value${i}, nested: [1, 2] }]`,
      `function total${i}(items, start = 0) {`,
      `  let sum = start`,
      `  for (const item of items) if (typeof item === 'number') sum += item`,
      `  while (sum > 1e9) sum /= 2`,
      `  return sum`,
      `}`,
      `class Box${i} { #inner = ${i}; static count = 0; get inner() { return this.#inner } }`,
      `const double${i} = (x) => x * 2, half${i} = async (x) => { await null; return x / 2 }`,
      `total${i}(list${i}) //?`,
      `value${i} > 10 ? double${i}(value${i}) : new Box${i}().inner`,
      `console.log(text${i}, /a+b/g.test(text${i}), list${i}.length)`,
    )
  }
  return lines.join('\n') + '\n'
}

const TYPED_SAMPLE =
  'const a: number = 1 //?\nenum E { A }\nconst el = <b>{a}</b>\nfor (const x of [a]) { x }\nawait Promise.resolve(a)\n'

/**
 * Plain JavaScript, as most runs are, then TypeScript with JSX. Samples only
 * a few hundred lines long: larger ones bring a large program's first run
 * closer to the next, but grow the idle engine's heap for good, by about 20
 * MiB; a large program that the engine before ran comes kept
 * (./kept-programs.mjs).
 */
const SAMPLES = [plainSample(20), TYPED_SAMPLE]

/** Passes each sample to `prepare(code)`, one per turn; then calls `done()`. */
export function warmUp(prepare, done) {
  let next = 0
  const step = () => {
    prepare(SAMPLES[next++])
    if (next < SAMPLES.length) setImmediate(step)
    else done()
  }
  setImmediate(step)
}

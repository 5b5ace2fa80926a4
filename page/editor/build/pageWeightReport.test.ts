import { describe, expect, it } from 'vitest'
import { mkdtempSync, mkdirSync, writeFileSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { formatWeights, pageWeights } from './pageWeightReport'

describe('page weight report', () => {
  it('lists every file with its raw and compressed size, and the totals', async () => {
    const dir = mkdtempSync(join(tmpdir(), 'weights-'))
    mkdirSync(join(dir, 'assets'))
    writeFileSync(join(dir, 'index.html'), 'x'.repeat(1000))
    writeFileSync(join(dir, 'assets', 'GitHub Dark-1.js'), 'ab')
    const weights = await pageWeights(dir)
    expect(weights.map((w) => [w.path, w.bytes])).toEqual([
      [join('assets', 'GitHub Dark-1.js'), 2],
      ['index.html', 1000],
    ])
    expect(weights[1].compressed).toBeLessThan(50)
    const lines = formatWeights(weights).split('\n')
    expect(lines).toHaveLength(4)
    expect(lines[3]).toMatch(new RegExp(`^\\s+1002\\s+${weights[0].compressed + weights[1].compressed}  total of 2 files$`))
  })
})

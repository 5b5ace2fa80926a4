import { describe, expect, it } from 'vitest'
import { envProblem, isEnvName } from './envRows'

describe('isEnvName', () => {
  it.each([
    ['FOO', true],
    ['_', true],
    ['_9', true],
    ['node_env', true],
    ['A1_B2', true],
    ['', false],
    ['9LIVES', false],
    ['FOO-BAR', false],
    ['FOO BAR', false],
    ['FOO=1', false],
    ['ÄPFEL', false],
    ['FOO\n', false],
  ])('"%s" follows the rule: %s', (name, valid) => expect(isEnvName(name)).toBe(valid))
})

describe('envProblem', () => {
  const rows = (...keys: string[]) => keys.map((key) => ({ key, value: 'v' }))

  it.each([
    [rows(), null],
    [rows('PATH', 'HOME'), null],
    [rows('PATH', '1X', ''), { key: 'envBadName', name: '1X' }],
    [rows('PATH', '', '1X'), { key: 'envBadName', name: '' }],
    [rows('PATH', 'HOME', 'PATH'), { key: 'envTwice', name: 'PATH' }],
    // A bad name anywhere comes before a repeated one above it.
    [rows('A', 'A', 'B-C'), { key: 'envBadName', name: 'B-C' }],
    [rows('A', 'B', 'B', 'A'), { key: 'envTwice', name: 'B' }],
    // Names differ by case: the engine keeps both.
    [rows('path', 'PATH'), null],
  ])('%j has the problem %j', (list, problem) => expect(envProblem(list)).toEqual(problem))
})

/// <reference types="node" />
import { readdirSync, readFileSync } from 'node:fs'
import { join } from 'node:path'

/** One string literal of the package's JavaScript, as written in the source. */
const literal = String.raw`'(?:[^'\\\n]|\\.)*'|"(?:[^"\\\n]|\\.)*"|\x60(?:[^\x60\\$]|\\.)*\x60`
const messageCall = new RegExp(String.raw`\blocalize2?\(\s*(\d+),\s*(${literal})`, 'g')

const escapes: Record<string, string> = { n: '\n', r: '\r', t: '\t', b: '\b', f: '\f', v: '\v', 0: '\0' }

/** The text of a string literal, without evaluating anything. */
export function literalText(source: string): string {
  return source.slice(1, -1).replace(/\\(u\{[0-9a-fA-F]+\}|u[0-9a-fA-F]{4}|x[0-9a-fA-F]{2}|\n|.)/g, (_m, escape: string) => {
    if (escape[0] === 'u' || escape[0] === 'x') return String.fromCodePoint(parseInt(escape.replace(/[ux{}]/g, ''), 16))
    if (escape === '\n') return ''
    return escapes[escape] ?? escape
  })
}

/** The editor's English message texts by message index, read from its sources. */
export function messageTextsOf(sources: Iterable<string>): Map<number, string> {
  const texts = new Map<number, string>()
  for (const source of sources) {
    for (const match of source.matchAll(messageCall)) texts.set(Number(match[1]), literalText(match[2]))
  }
  return texts
}

function* javascriptFiles(dir: string): Generator<string> {
  for (const entry of readdirSync(dir, { withFileTypes: true })) {
    const path = join(dir, entry.name)
    if (entry.isDirectory()) yield* javascriptFiles(path)
    else if (entry.name.endsWith('.js')) yield readFileSync(path, 'utf8')
  }
}

/** The English texts of the installed editor package, by message index. */
export function installedMessageTexts(editorRoot: string): Map<number, string> {
  return messageTextsOf(javascriptFiles(join(editorRoot, 'esm', 'vs')))
}

/**
 * A message table of `size` slots: each slot whose English text has a
 * translation holds it, every other slot is null so the editor shows English.
 */
export function translatedSlots(english: Map<number, string>, translations: Record<string, string | null>, size: number): (string | null)[] {
  const slots: (string | null)[] = new Array(size).fill(null)
  for (const [index, text] of english) {
    const translated = Object.hasOwn(translations, text) ? translations[text] : null
    if (index < size && translated) slots[index] = translated
  }
  return slots
}

// The transformer of TypeScript and JSX, with its tokenizer, loaded on first
// use: plain JavaScript never needs it.
import { createRequire } from 'node:module'

const require = createRequire(import.meta.url)
let tools = null

/** `{ transform, parse, tt, keywords, roles }`: the transform, the parser and its token and role tables. */
export function sucrase() {
  tools ??= {
    transform: require('sucrase').transform,
    parse: require('sucrase/dist/parser').parse,
    tt: require('sucrase/dist/parser/tokenizer/types').TokenType,
    keywords: require('sucrase/dist/parser/tokenizer/keywords').ContextualKeyword,
    roles: require('sucrase/dist/parser/tokenizer').IdentifierRole,
  }
  return tools
}

/** Answers `tokens()`: the transformer's tokens of `source`, made once when first asked, or null when it does not parse. */
export function lazyTokens(source, { typescript, jsx }) {
  let tokens
  return () => {
    if (tokens !== undefined) return tokens
    try {
      tokens = sucrase().parse(source, jsx, typescript, false).tokens
    } catch {
      tokens = null
    }
    return tokens
  }
}

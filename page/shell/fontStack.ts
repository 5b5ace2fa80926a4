/**
 * The CSS font-family value for a user-chosen font name. Quotes, semicolons and
 * braces are dropped so a name can never end the declaration or the rule it is
 * written into; JSON quoting escapes whatever else needs it.
 */
export function fontStack(name: string): string {
  const cleaned = name.replace(/[";{}]/g, '')
  return `${JSON.stringify(cleaned)}, 'DejaVu Sans Mono', monospace`
}

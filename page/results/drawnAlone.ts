import { fitValue, valueText, type ValueNode } from '../workspace/values'

/**
 * A value that shows no arrow to open it, fitted as its tree would show it,
 * so that it can be drawn alone, without a tree around it; null for one that
 * can open. `quiet`: the tree shows an arrow only where its line hides
 * something; `cols`: the tree's column budget. Most of what a flood prints is
 * drawn so, with far fewer blocks to make.
 */
export function drawnAlone(shown: ValueNode, quiet: boolean, cols?: number): ValueNode | null {
  if (shown.t !== 'node') return shown.t === 'handle' ? null : shown
  const fitted = fitValue(shown, cols)
  const expandable = (shown.items?.length ?? 0) > 0 || !!shown.more
  return !expandable || (quiet && valueText(fitted) === valueText(shown)) ? fitted : null
}

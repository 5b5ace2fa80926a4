/** How the editor and the output pane scroll, by the `scrolling` and `matchLines` settings. */
export function scrollLink(scrolling: string, matchLines: boolean): { linked: boolean; follow: boolean } {
  if (scrolling === 'synchronous') return { linked: true, follow: false }
  if (scrolling === 'automatic') return { linked: matchLines, follow: !matchLines }
  return { linked: false, follow: false }
}

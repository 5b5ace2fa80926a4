import type { SnippetLike } from './snippetCompletions.ts'

/** What the editor reads from the workspace: the user's snippets and the installed packages. */
export interface WorkspaceLinks {
  snippets(): readonly SnippetLike[]
  installedVersion(name: string): string | null
}

// Until the workspace's single objects exist the editor sees no snippets and no
// installed packages.
export const workspaceLinks: WorkspaceLinks = {
  snippets: () => [],
  installedVersion: () => null,
}

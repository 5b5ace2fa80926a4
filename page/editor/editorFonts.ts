// The faces the editor measures its font in: the text's own, and the bold and italic
// it compares with it to learn whether every character is as wide as the next.

function editorFontFaces(stack: string): string[] {
  return [`14px ${stack}`, `bold 14px ${stack}`, `italic 14px ${stack}`]
}

/** Whether every face of `stack` the editor measures is loaded, or is not the page's to load. */
export function editorFontsLoaded(fonts: FontFaceSet, stack: string): boolean {
  return editorFontFaces(stack).every((face) => fonts.check(face))
}

/** Loads the faces of `stack` the editor measures; settles when all have loaded or failed. */
export function loadEditorFonts(fonts: FontFaceSet, stack: string): Promise<unknown> {
  return Promise.all(editorFontFaces(stack).map((face) => fonts.load(face)))
}

import { chunksOf } from '../../results/chunks'

/** Lines per chunk of the licence text: each chunk is one block the renderer may skip while out of view. */
export const linesPerChunk = 200

/**
 * Cuts a text into chunks of 200 lines, joined again with line feeds; the last
 * chunk holds the rest. A final line feed leaves an empty last line, so the
 * chunks stacked line under line give the text back.
 */
export function licenseChunks(text: string): string[] {
  return chunksOf(text.split('\n'), linesPerChunk).map((lines) => lines.join('\n'))
}

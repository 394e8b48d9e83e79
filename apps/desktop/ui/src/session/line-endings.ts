export type LineEnding = "\n" | "\r\n" | "\r";

/** A file's contents as the editor holds them, and what it takes to write them back unchanged. */
export interface DecodedText {
  /** The contents with every line break as "\n". */
  text: string;
  lineEnding: LineEnding;
}

/** A file with mixed line endings counts as having its most frequent one. */
export function decodeText(contents: string): DecodedText {
  if (!contents.includes("\r")) return { text: contents, lineEnding: "\n" };
  const counts: Record<LineEnding, number> = { "\n": 0, "\r\n": 0, "\r": 0 };
  const text = contents.replace(/\r\n?|\n/g, (ending) => {
    counts[ending as LineEnding] += 1;
    return "\n";
  });
  const endings = Object.keys(counts) as LineEnding[];
  return { text, lineEnding: endings.reduce((a, b) => (counts[b] > counts[a] ? b : a)) };
}

export function encodeText(text: string, lineEnding: LineEnding): string {
  return lineEnding === "\n" ? text : text.replaceAll("\n", lineEnding);
}

/** The first lines of the release notes, and how many more there are. */
export interface NotesSummary {
  lines: string[];
  more: number;
}

const SHOWN_LINES = 3;
const DROPPED = /^\s*(#|---|===)/;
const LIST_MARKER = /^\s*(?:[-*+]|\d+[.)])\s+/;
const LINK = /!?\[([^\]]*)\]\([^)]*\)/g;
const EMPHASIS = /(^|[^\w*])[*_]([^*_\s](?:[^*_]*[^*_\s])?)[*_](?=$|[^\w*])/g;

function plainLine(line: string): string {
  return line
    .replace(LIST_MARKER, "")
    .replace(LINK, "$1")
    .replaceAll("**", "")
    .replaceAll("__", "")
    .replaceAll("`", "")
    .replace(EMPHASIS, "$1$2")
    .trim();
}

/** Release notes in Markdown, as a few lines of plain text. */
export function summariseNotes(notes: string): NotesSummary {
  const lines = notes
    .split(/\r?\n/)
    .filter((line) => !DROPPED.test(line))
    .map(plainLine)
    .filter((line) => line !== "");
  return { lines: lines.slice(0, SHOWN_LINES), more: Math.max(0, lines.length - SHOWN_LINES) };
}

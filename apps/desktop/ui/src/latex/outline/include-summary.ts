/** What the card of an included file tells about it: its title, its sections and its words. */
import { stripComments } from "../scan/comments";
import { scanFile } from "./file-scan";

export interface IncludeSummary {
  /** The first heading, as plain text. */
  title: string | null;
  /** The headings of the file's highest level. */
  sections: number;
  words: number;
}

/** Commands that go with their arguments, since these name things rather than say them. */
const NAMING = /^(?:label|ref|eqref|cite[A-Za-z]*|input|include|includegraphics|usepackage)$/;
const INLINE_MATH = /(?<![\\$])\$(?!\$)(?:\\.|[^$\\])+\$|\\\((?:[^\\]|\\(?!\)))*\\\)/g;
const COMMAND = /\\\\|\\(?:begin|end)[ \t]*\{[^{}]*\}|\\([A-Za-z]+)\*?/g;
const CLOSING: Record<string, string> = { "{": "}", "[": "]" };

/** Where the bracketed and braced arguments that start at `from` end. */
function argumentsEnd(text: string, from: number): number {
  let at = from;
  for (;;) {
    const gap = /^[ \t]*\n?[ \t]*/.exec(text.slice(at))![0].length;
    const open = text[at + gap];
    if (open !== "{" && open !== "[") return at;
    let depth = 0;
    let end = at + gap;
    for (; end < text.length; end++) {
      if (text[end] === "\\") end++;
      else if (text[end] === open) depth++;
      else if (text[end] === CLOSING[open] && --depth === 0) break;
    }
    at = Math.min(end + 1, text.length);
  }
}

function withoutNaming(text: string): string {
  let kept = "";
  let at = 0;
  for (const match of text.matchAll(COMMAND)) {
    const [whole, name] = match;
    if (match.index < at || whole === "\\\\" || (name !== undefined && !NAMING.test(name)))
      continue;
    kept += text.slice(at, match.index);
    const end = match.index + whole.length;
    at = name === undefined ? end : argumentsEnd(text, end);
  }
  return kept + text.slice(at);
}

/**
 * The words of the file's prose: a formula in the text counts as one, the markup, and what only
 * names labels, sources, files and packages, count for nothing.
 */
export function summaryWords(text: string): number {
  const prose = withoutNaming(stripComments(text).replace(INLINE_MATH, "0"))
    .replace(/\\[A-Za-z]+\*?/g, "")
    .replace(/[{}[\]&~\\]/g, "");
  return prose.split(/\s+/).filter((piece) => /[\p{L}\p{N}]/u.test(piece)).length;
}

export function includeSummary(text: string): IncludeSummary {
  const { headings } = scanFile(text);
  const top = Math.min(...headings.map((heading) => heading.level));
  return {
    title: headings.at(0)?.label || null,
    sections: headings.filter((heading) => heading.level === top).length,
    words: summaryWords(text),
  };
}

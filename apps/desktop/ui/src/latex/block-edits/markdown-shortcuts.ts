/** What a few marks known from plain-text writing turn into when they are typed in prose. */
import { splitComment } from "../scan/join-lines";

export interface Rewrite {
  /** Offsets in the given text. */
  from: number;
  to: number;
  insert: string;
  /** Where the cursor goes, as an offset into `insert`. */
  cursor: number;
}

const HEADINGS: Readonly<Record<string, string>> = {
  "#": "section",
  "##": "subsection",
  "###": "subsubsection",
};
const LISTS: Readonly<Record<string, string>> = {
  "-": "itemize",
  "*": "itemize",
  "1.": "enumerate",
};
const STEP = "  ";

/**
 * The line that a blank typed at `column` makes of `line`, when all before it is a mark after
 * the indentation: "#" to "###" a heading around the rest, "-", "*" and "1." a list of one item
 * (only the item inside a list), ">" a quote. A comment at the line's end stays behind the closer.
 */
export function lineShortcut(line: string, column: number, inList: boolean): Rewrite | null {
  const indent = /^[ \t]*/.exec(line)?.[0] ?? "";
  const mark = line.slice(indent.length, column);
  const rest = line.slice(column).replace(/^[ \t]+/, "");
  const { code, comment } = splitComment(rest);
  const after = comment ? ` ${comment}` : "";
  const whole = (insert: string, cursor: number): Rewrite => ({
    from: 0,
    to: line.length,
    insert,
    cursor,
  });
  const heading = HEADINGS[mark];
  if (heading) {
    const head = `${indent}\\${heading}{`;
    return whole(`${head}${code}}${after}`, head.length);
  }
  const list = LISTS[mark];
  if (list && inList) return whole(`${indent}\\item ${rest}`, indent.length + 6);
  if (list) {
    const item = `${indent}${STEP}\\item `;
    const open = `${indent}\\begin{${list}}\n`;
    return whole(`${open}${item}${rest}\n${indent}\\end{${list}}`, open.length + item.length);
  }
  if (mark === ">") {
    const open = `${indent}\\begin{quote}\n${indent}${STEP}`;
    return whole(`${open}${rest}\n${indent}\\end{quote}`, open.length);
  }
  return null;
}

const EMPHASIS: readonly { mark: string; pattern: RegExp; command: string }[] = [
  {
    mark: "*",
    pattern: /(?:^|[^\\*\p{L}\p{N}_])(\*\*([^\s*](?:[^*]*[^\s*\\])?)\*)$/u,
    command: "textbf",
  },
  {
    mark: "*",
    pattern: /(?:^|[^\\*\p{L}\p{N}_])(\*([^\s*](?:[^*]*[^\s*\\])?))$/u,
    command: "emph",
  },
  { mark: "_", pattern: /(?:^|[^\\_\p{L}\p{N}])(_([^\s_](?:[^_]*[^\s_\\])?))$/u, command: "emph" },
  {
    mark: "`",
    pattern: /(?:^|[^\\`\p{L}\p{N}_])(`([^\s`](?:[^`]*[^\s`\\])?))$/u,
    command: "texttt",
  },
];

/**
 * What typing `mark` after `before` (the line up to the cursor) makes of a text between marks:
 * double asterisks bold, single asterisks or underscores emphasis, backquotes code.
 */
export function emphasisShortcut(before: string, mark: string): Rewrite | null {
  for (const { mark: closing, pattern, command } of EMPHASIS) {
    if (closing !== mark) continue;
    const found = pattern.exec(before);
    if (!found) continue;
    const insert = `\\${command}{${found[2]}}`;
    return {
      from: before.length - found[1].length,
      to: before.length,
      insert,
      cursor: insert.length,
    };
  }
  return null;
}

// Bold, italic and the other inline formats, and inline math, put on and taken off a selection.

import type { PreambleNeeds } from "../edit-result";
import type { Change } from "../scan/changes";
import { isEscaped } from "../scan/characters";
import { stripComments } from "../scan/comments";
import type { Range } from "../scan/ranges";

export type Format = "textbf" | "emph" | "texttt" | "underline" | "sout";

const COMMANDS: Record<Format, string[]> = {
  textbf: ["textbf"],
  emph: ["emph", "textit"],
  texttt: ["texttt"],
  underline: ["underline"],
  sout: ["sout"],
};

export interface FormatEdit {
  changes: Change[];
  selection: Range;
}

/** What a format needs of the preamble. */
export function formatNeeds(format: Format): PreambleNeeds {
  return format === "sout" ? { packages: [{ name: "ulem", options: "normalem" }] } : {};
}

const LOOK_BACK = 4000;

/** The unclosed `{` before `position`, skipping balanced groups and escaped braces. */
function openBraceBefore(text: string, position: number): number | null {
  let depth = 0;
  for (let at = position - 1; at >= Math.max(0, position - LOOK_BACK); at--) {
    const char = text[at];
    if ((char !== "{" && char !== "}") || isEscaped(text, at)) continue;
    if (char === "}") depth++;
    else if (depth === 0) return at;
    else depth--;
  }
  return null;
}

function closingBrace(text: string, open: number): number | null {
  let depth = 0;
  for (let at = open; at < text.length; at++) {
    const char = text[at];
    if ((char !== "{" && char !== "}") || isEscaped(text, at)) continue;
    depth += char === "{" ? 1 : -1;
    if (depth === 0) return at;
  }
  return null;
}

/** The name of the command whose argument opens at `brace`, as one of `names`. */
function commandBefore(text: string, brace: number, names: string[]): string | null {
  return names.find((name) => text.slice(brace - name.length - 1, brace) === `\\${name}`) ?? null;
}

function unwrap(from: number, open: number, close: number): Change[] {
  return [
    { from, to: open + 1 },
    { from: close, to: close + 1 },
  ];
}

export function toggleFormat(text: string, selection: Range, format: Format): FormatEdit {
  const names = COMMANDS[format];
  const { from, to } = selection;
  if (from !== to) {
    // The selection is the whole command, or just its argument.
    const whole = new RegExp(`^\\\\(${names.join("|")})\\{`).exec(text.slice(from, to));
    if (whole && closingBrace(text, from + whole[0].length - 1) === to - 1) {
      const open = from + whole[0].length - 1;
      return {
        changes: unwrap(from, open, to - 1),
        selection: { from, to: to - 1 - whole[0].length },
      };
    }
    const name = text[from - 1] === "{" ? commandBefore(text, from - 1, names) : null;
    if (name && closingBrace(text, from - 1) === to) {
      const start = from - 2 - name.length;
      return {
        changes: unwrap(start, from - 1, to),
        selection: { from: start, to: start + to - from },
      };
    }
    const insert = `\\${format}{`;
    return {
      changes: [
        { from, insert },
        { from: to, insert: "}" },
      ],
      selection: { from: from + insert.length, to: to + insert.length },
    };
  }
  const open = openBraceBefore(text, from);
  const name = open === null ? null : commandBefore(text, open, names);
  const close = open === null ? null : closingBrace(text, open);
  if (open !== null && name && close !== null && close >= from) {
    const start = open - name.length - 1;
    const cursor = from - (open + 1 - start);
    return { changes: unwrap(start, open, close), selection: { from: cursor, to: cursor } };
  }
  const insert = `\\${format}{}`;
  const cursor = from + insert.length - 1;
  return { changes: [{ from, insert }], selection: { from: cursor, to: cursor } };
}

export type MathStyle = "paren" | "dollar";

/** `paren` when the text has more `\(…\)` than `$…$` formulas. */
export function inlineMathStyle(text: string): MathStyle {
  const code = stripComments(text).replace(/(?<!\\)\$\$[^]*?(?<!\\)\$\$/g, "");
  const parens = code.match(/(?<!\\)\\\(/g)?.length ?? 0;
  const dollars = Math.floor((code.match(/(?<!\\)\$/g)?.length ?? 0) / 2);
  return parens > dollars ? "paren" : "dollar";
}

interface Formula {
  from: number;
  to: number;
  open: number;
  close: number;
}

function formulasIn(text: string, offset: number): Formula[] {
  const found: Formula[] = [];
  const pattern = /(?<!\\)\\\(([^]*?)(?<!\\)\\\)|(?<![\\$])\$(?!\$)((?:\\.|[^$\\])*)\$/g;
  for (const match of text.matchAll(pattern)) {
    const width = match[1] !== undefined ? 2 : 1;
    const from = offset + match.index;
    const to = from + match[0].length;
    found.push({ from, to, open: from + width, close: to - width });
  }
  return found;
}

function paragraphAround(text: string, { from, to }: Range): Range {
  const before = text.slice(0, from);
  const blank = /\n[ \t]*\n/g;
  let start = 0;
  for (const match of before.matchAll(blank)) start = match.index + match[0].length;
  const end = text.indexOf("\n", to);
  return { from: start, to: end < 0 ? text.length : end };
}

/** Whether `position` lies between the delimiters of an in-line formula. */
export function inInlineFormula(text: string, position: number): boolean {
  // An empty formula, as "$$" typed into a table cell, holds the caret between its two signs.
  if (text[position - 1] === "$" && text[position] === "$" && text[position - 2] !== "\\") {
    return true;
  }
  const paragraph = paragraphAround(text, { from: position, to: position });
  return formulasIn(text.slice(paragraph.from, paragraph.to), paragraph.from).some(
    (formula) => formula.open <= position && position <= formula.close,
  );
}

export function toggleInlineMath(text: string, selection: Range): FormatEdit {
  const { from, to } = selection;
  if (
    from === to &&
    text[from - 1] === "$" &&
    text[from] === "$" &&
    text[from - 2] !== "$" &&
    text[from + 1] !== "$" &&
    !isEscaped(text, from - 1)
  ) {
    return {
      changes: [{ from: from - 1, to: from + 1 }],
      selection: { from: from - 1, to: from - 1 },
    };
  }
  const paragraph = paragraphAround(text, selection);
  const formula = formulasIn(text.slice(paragraph.from, paragraph.to), paragraph.from).find(
    (candidate) => candidate.from <= from && to <= candidate.to,
  );
  if (formula) {
    const width = formula.open - formula.from;
    const changes = [
      { from: formula.from, to: formula.open },
      { from: formula.close, to: formula.to },
    ];
    const whole = from <= formula.open && to >= formula.close;
    if (whole) return { changes, selection: { from: formula.from, to: formula.close - width } };
    const shift = (position: number) =>
      Math.max(formula.from, Math.min(position - width, formula.close - width));
    return { changes, selection: { from: shift(from), to: shift(to) } };
  }
  const [open, close] = inlineMathStyle(text) === "paren" ? ["\\(", "\\)"] : ["$", "$"];
  return {
    changes: [
      { from, insert: open },
      { from: to, insert: close },
    ],
    selection: { from: from + open.length, to: to + open.length },
  };
}

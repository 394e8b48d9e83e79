// Turning one display-math environment into another, row by row.

import { type Block, isDisplayDelimiter } from "../blocks/block";
import type { EditResult } from "../edit-result";
import type { Change } from "../scan/changes";
import { isEscaped } from "../scan/characters";
import { commentLines, joinLines, splitComment } from "../scan/join-lines";
import { renameEnvironment } from "../block-edits/options";

export type MathForm = "equation" | "align" | "gather" | "multline" | "inline";

interface Row {
  /** The row's text, labels taken out. */
  text: string;
  labels: string[];
  /** What follows its `\\`: an optional `[…]` spacing, or "" for the last row. */
  end: string;
}

/** Splits `body` at `\\` and `&` outside braces, environments and comments. */
function scanTopLevel(body: string, onMark: (mark: "\\\\" | "&", at: number) => void): void {
  let depth = 0;
  for (let at = 0; at < body.length; at++) {
    const char = body[at];
    if (char === "%" && !isEscaped(body, at)) {
      const end = body.indexOf("\n", at);
      at = end < 0 ? body.length : end;
    } else if (char === "\\") {
      const rest = body.slice(at);
      const environment = /^\\(begin|end)\s*\{/.exec(rest);
      if (environment) depth += environment[1] === "begin" ? 1 : -1;
      else if (rest.startsWith("\\\\") && depth === 0) onMark("\\\\", at);
      at += rest.startsWith("\\\\") ? 1 : (/^\\[a-zA-Z]+/.exec(rest)?.[0].length ?? 2) - 1;
    } else if (char === "{") depth++;
    else if (char === "}") depth--;
    else if (char === "&" && depth === 0) onMark("&", at);
  }
}

/** Where the rows of a display formula's body end: each top-level `\\`. */
export function rowBreaks(body: string): number[] {
  const cuts: number[] = [];
  scanTopLevel(body, (mark, at) => mark === "\\\\" && cuts.push(at));
  return cuts;
}

const LABEL = /[ \t]*\\label\s*\{[^}]*\}/g;
const NUMBERING = /[ \t]*\\(?:nonumber|notag)\b/g;
const SPACING = /^\*?[ \t]*\[[^\]\n]*\]/;

function splitRows(body: string): Row[] {
  const cuts = rowBreaks(body);
  const rows: Row[] = [];
  let from = 0;
  for (const cut of [...cuts, body.length]) {
    const piece = body.slice(from, cut);
    let next = cut + 2;
    let end = "";
    if (cut < body.length) {
      const spacing = SPACING.exec(body.slice(next));
      end = spacing ? spacing[0] : "";
      next += end.length;
    }
    const labels = piece.match(/\\label\s*\{[^}]*\}/g) ?? [];
    rows.push({ text: piece.replace(LABEL, ""), labels, end });
    from = next;
  }
  if (
    rows.length > 1 &&
    !rows[rows.length - 1].text.trim() &&
    !rows[rows.length - 1].labels.length
  ) {
    rows.pop();
  }
  return rows;
}

function hasAlignment(text: string): boolean {
  let found = false;
  scanTopLevel(text, (mark) => (found ||= mark === "&"));
  return found;
}

function withoutAlignment(text: string): string {
  const marks: number[] = [];
  scanTopLevel(text, (mark, at) => mark === "&" && marks.push(at));
  let result = text;
  for (const at of marks.reverse()) {
    const spaced = result[at - 1] === " " && result[at + 1] === " ";
    result = result.slice(0, spaced ? at - 1 : at) + result.slice(at + 1);
  }
  return result;
}

const RELATIONS = [
  "\\leq",
  "\\le",
  "\\geq",
  "\\ge",
  "\\approx",
  "\\equiv",
  "\\simeq",
  "\\sim",
  "\\cong",
  "\\propto",
  "\\neq",
  "\\ne",
  "\\to",
  "\\mapsto",
  "\\subseteq",
  "\\subset",
  "\\supseteq",
  "\\supset",
  "\\in",
  "<=",
  ">=",
  "=",
  "<",
  ">",
];

function withAlignment(text: string): string {
  if (hasAlignment(text)) return text;
  let depth = 0;
  for (let at = 0; at < text.length; at++) {
    const char = text[at];
    if (char === "{") depth++;
    else if (char === "}") depth--;
    if (depth !== 0) continue;
    const relation = RELATIONS.find(
      (name) =>
        text.startsWith(name, at) &&
        !(name[0] === "\\" && /[a-zA-Z]/.test(text[at + name.length] ?? "")),
    );
    if (relation && !isEscaped(text, at)) return `${text.slice(0, at)}&${text.slice(at)}`;
    if (char === "\\") at += (/^\\[a-zA-Z]+/.exec(text.slice(at))?.[0].length ?? 2) - 1;
  }
  const lead = /^\s*/.exec(text)?.[0] ?? "";
  return `${lead}&${text.slice(lead.length)}`;
}

const INNER =
  /^\s*\\begin\{(aligned|gathered|split|multlined)\}(\[[^\]]*\])?([\s\S]*)\\end\{\1\}\s*$/;

function trimLines(text: string, indent: string): string {
  return text
    .split("\n")
    .map((line) => line.trim())
    .filter((line, index, all) => line || (index > 0 && index < all.length - 1))
    .map((line) => indent + line)
    .join("\n");
}

function bodyOf(text: string, block: Block): { body: string; from: number; to: number } {
  const from = block.beginTo + 1;
  const to = block.endFrom;
  return { body: from <= to ? text.slice(from, to) : "", from, to };
}

/** Ends the row's last line with `suffix`, before a comment that would swallow it. */
function endRow(lines: string, suffix: string): string {
  const cut = lines.lastIndexOf("\n") + 1;
  const last = lines.slice(cut);
  const { code, comment } = splitComment(last);
  if (!comment) return `${lines}${suffix}`;
  const indent = /^[ \t]*/.exec(last)?.[0] ?? "";
  return `${lines.slice(0, cut)}${indent}${code}${suffix} ${comment}`;
}

function joinRows(rows: Row[], indent: string, labelled = false): string {
  return rows
    .map((row, index) => {
      const line = trimLines(row.text, indent) || indent;
      const labels = labelled && row.labels.length ? ` ${row.labels.join(" ")}` : "";
      return endRow(line, labels + (index < rows.length - 1 ? ` \\\\${row.end.trim()}` : ""));
    })
    .join("\n");
}

/** The formula on one line, and the comments that must stand above it. */
function inlineText(rows: Row[]): { text: string; comments: string[] } {
  const { text, comments } = joinLines(
    rows.map((row) => withoutAlignment(row.text.replace(NUMBERING, ""))).join("\n"),
  );
  return { text: text.replace(/\s+/g, " ").trim(), comments };
}

/** The changes that make the math block `to`; null for nothing to change. */
export function convertMath(text: string, block: Block, to: MathForm): EditResult | null {
  const { body: written, from, to: bodyEnd } = bodyOf(text, block);
  const inner = INNER.exec(written);
  let rows = splitRows(inner ? inner[3] : written);
  const labels = rows.flatMap((row) => row.labels);
  const indent = /^[ \t]*/.exec(text.slice(block.from))?.[0] ?? "";
  if (to === "inline") {
    const { text: formula, comments } = inlineText(rows);
    const insert = `${commentLines(comments, indent)}${indent}$${formula}$`;
    return { changes: [{ from: block.from, to: block.to, insert }] };
  }
  const starred = !/^[a-z]+$/.test(block.name) || isDisplayDelimiter(block.name);
  const name = starred ? `${to}*` : to;
  if (name === block.name) return null;
  const bodyIndent =
    /^[ \t]*/.exec(written.split("\n").find((line) => line.trim()) ?? "")?.[0] ?? `${indent}  `;
  let body: string;
  let wrapped = false;
  if (to === "equation") {
    // With several labels there is no one equation they could all name.
    if (labels.length > 1) return null;
    if (rows.length === 1) body = trimLines(rows[0].text, bodyIndent);
    else {
      const aligned = rows.some((row) => hasAlignment(row.text));
      const kind = aligned ? "aligned" : "gathered";
      const inside = rows.map((row) => ({
        ...row,
        text: aligned ? row.text : withoutAlignment(row.text),
      }));
      body = `${bodyIndent}\\begin{${kind}}\n${joinRows(inside, `${bodyIndent}  `)}\n${bodyIndent}\\end{${kind}}`;
      wrapped = true;
    }
    if (labels.length) body = `${bodyIndent}${labels[0]}\n${body}`;
  } else {
    if (to === "multline" && labels.length > 1) return null;
    rows = rows.map((row) => ({
      ...row,
      text: to === "align" ? withAlignment(row.text) : withoutAlignment(row.text),
      // Each label stays with its own row, so that every \ref keeps its number.
      labels: row.labels,
    }));
    body = joinRows(rows, bodyIndent, true);
  }
  const packages = to !== "equation" || starred || wrapped ? ["amsmath"] : [];
  const changes: Change[] = [];
  if (isDisplayDelimiter(block.name)) {
    changes.push({
      from: block.from,
      to: block.to,
      insert: `${indent}\\begin{${name}}\n${body}\n${indent}\\end{${name}}`,
    });
  } else {
    changes.push(...renameEnvironment(text, block, name));
    if (body !== written.replace(/\n$/, ""))
      changes.push({ from, to: bodyEnd, insert: `${body}\n` });
  }
  return { changes, packages };
}

/** Renames to the base or its starred form. */
export function setNumbered(block: Block, text: string, on: boolean): EditResult | null {
  const name = on ? block.base : `${block.base}*`;
  if (name === block.name) return null;
  if (isDisplayDelimiter(block.name)) {
    const { body } = bodyOf(text, block);
    const indent = /^[ \t]*/.exec(text.slice(block.from))?.[0] ?? "";
    return {
      changes: [
        {
          from: block.from,
          to: block.to,
          insert: `${indent}\\begin{${name}}\n${body}${indent}\\end{${name}}`,
        },
      ],
      packages: on ? [] : ["amsmath"],
    };
  }
  return {
    changes: renameEnvironment(text, block, name),
    packages:
      !on && block.base === "equation" ? ["amsmath"] : block.base === "equation" ? [] : ["amsmath"],
  };
}

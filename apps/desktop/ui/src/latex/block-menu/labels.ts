// Reference names typed into the block menu, and where their `\label` goes.

import type { Block } from "../blocks/block";
import { addLineAfter, removeCommand } from "../block-edits/lines";
import { markersInText } from "../blocks/source-lines";
import type { Change } from "../scan/changes";
import { lineEnd } from "../scan/lines";
import { readHeading } from "./headings";
import type { Unit } from "./units";

const PREFIXES: Record<string, string> = {
  equation: "eq:",
  align: "eq:",
  gather: "eq:",
  multline: "eq:",
  figure: "fig:",
  table: "tab:",
  longtable: "tab:",
  lstlisting: "lst:",
  algorithm: "alg:",
  theorem: "thm:",
  lemma: "lem:",
  proposition: "prop:",
  corollary: "cor:",
  definition: "def:",
  remark: "rem:",
  example: "ex:",
  heading: "sec:",
};
const PREFIX = /^[A-Za-z]{1,6}:/;

/** The label's name as the field shows it: without its prefix. */
export function shownLabel(label: string | null): string {
  return (label ?? "").replace(PREFIX, "");
}

/** The label that a typed name gives; "" for none. `base` is the block's, or "heading". */
export function labelName(typed: string, existing: string | null, base: string): string {
  const name = typed
    .trim()
    .replace(/\s+/g, "-")
    .replace(/[{}\\%#,~^$&]/g, "");
  if (!name || PREFIX.test(name)) return name;
  const prefix = existing ? (PREFIX.exec(existing)?.[0] ?? "") : (PREFIXES[base] ?? "");
  return prefix + name;
}

const HEADING_LABEL = /\\label\{([^}]*)\}/;

export function headingLabel(text: string, unit: Unit): string | null {
  return HEADING_LABEL.exec(text.slice(unit.from, unit.to))?.[1] ?? null;
}

export function setHeadingLabel(text: string, unit: Unit, typed: string): Change[] {
  const existing = headingLabel(text, unit);
  const name = labelName(typed, existing, "heading");
  const match = HEADING_LABEL.exec(text.slice(unit.from, unit.to));
  if (match) {
    const from = unit.from + match.index;
    if (!name) return [removeCommand(text, { from, to: from + match[0].length })];
    const nameFrom = from + "\\label{".length;
    return [{ from: nameFrom, to: nameFrom + match[1].length, insert: name }];
  }
  if (!name) return [];
  // Behind the title, which may span lines, and before a trailing comment, which would swallow it.
  const heading = readHeading(text.slice(unit.from, unit.to));
  const titleEnd = heading ? unit.from + heading.titleTo : unit.from;
  const end = lineEnd(text, titleEnd);
  const comment = text.slice(titleEnd, end).search(/(?<!\\)%/);
  const at = comment < 0 ? end : titleEnd + comment;
  return [{ from: at, insert: comment < 0 ? `\\label{${name}}` : `\\label{${name}} ` }];
}

function labelPlace(text: string, block: Block): number {
  if (block.caption) return block.caption.to;
  if (block.family === "figure" && block.graphic) return block.graphic.file.to;
  return block.from;
}

export function setBlockLabel(text: string, block: Block, typed: string): Change[] {
  const name = labelName(typed, block.label?.text ?? null, block.base);
  const { label } = block;
  if (label) {
    if (!name)
      return [
        removeCommand(text, { from: text.lastIndexOf("\\label", label.from), to: label.to + 1 }),
      ];
    return [{ from: label.from, to: label.to, insert: name }];
  }
  if (!name) return [];
  // Where the text shares the line of `\begin`, the label goes before the text, not after `\end`.
  const { begin } = markersInText(text, block);
  if (begin) return [{ from: begin.to, insert: `\\label{${name}} ` }];
  return [addLineAfter(text, block, labelPlace(text, block), `\\label{${name}}`)];
}

// A displayed formula of several rows, numbered row by row as TeX numbers it.

import { rowBreaks } from "../block-menu/math-forms";
import { stripComments } from "../scan/comments";
import { stripLabels } from "../syntax/formulas";

/** The environments that number each row, and the one the typesetter draws them with. */
const ROW_NUMBERED: Record<string, string> = {
  align: "align",
  flalign: "align",
  eqnarray: "align",
  alignat: "alignat",
  gather: "gather",
};

const LABEL = /\\label\s*\{([^{}]*)\}/;
const NO_NUMBER = /\\(?:nonumber|notag)(?![a-zA-Z])/;
const TAG = /\\tag\*?\s*\{/;
/** The environments that give their whole formula one number. */
const ONE_NUMBER = new Set(["equation", "multline"]);

interface Row {
  text: string;
  /** Its place among the rows that step the equation counter; -1 for one that doesn't. */
  place: number;
  /** Whether TeX prints a number beside it, its own or one of the counter. */
  numbered: boolean;
  label: string | null;
}

/** The number after `known` by `steps` numbered rows: the last run of digits counts on. */
function countOn(known: string, steps: number): string | null {
  const parts = /^(.*?)(\d+)$/.exec(known);
  return parts ? `${parts[1]}${Number(parts[2]) + steps}` : null;
}

/** The rows of a row-numbered environment's body, after its column count. */
function rowsOf(text: string): Row[] {
  const cuts = [...rowBreaks(text), text.length];
  // A last row left empty by a closing `\\` is a row too: TeX prints a number beside it.
  const texts = cuts.map((cut, index) => text.slice(index ? cuts[index - 1] + 2 : 0, cut));
  let counted = 0;
  return texts.map((row) => {
    const numbered = !NO_NUMBER.test(row);
    // A row with a tag of its own prints that, and the counter stays.
    const steps = numbered && !TAG.test(row);
    const label = LABEL.exec(row)?.[1].trim() ?? null;
    return { text: row, place: steps ? counted++ : -1, numbered, label };
  });
}

function columnsOf(name: string, code: string): { columns: string; text: string } {
  if (name !== "alignat") return { columns: "", text: code };
  const columns = /^\s*(\{\d+\})/.exec(code)?.[1] ?? "{1}";
  return { columns, text: code.replace(/^\s*\{\d+\}/, "") };
}

/** How often a displayed formula `name` holding `body` steps the equation counter. */
export function countedRows(name: string, body: string): number {
  const code = stripComments(body);
  if (ONE_NUMBER.has(name)) return NO_NUMBER.test(code) || TAG.test(code) ? 0 : 1;
  if (!ROW_NUMBERED[name]) return 0;
  return rowsOf(columnsOf(name, code).text).filter((row) => row.place >= 0).length;
}

/**
 * What the typesetter is given for a numbered `name` (`align`, `gather` and the like) holding
 * `body`, with each row's number as TeX prints it: a row with `\nonumber` or `\notag` has none;
 * a labelled row has the label's number; the others count on from a row whose number is known,
 * else from `first`, the number that the document gives its first counted row, and read "?"
 * while none is. Null for an environment that numbers no rows of its own.
 */
export function rowNumberedSource(
  name: string,
  body: string,
  numberOf: (label: string) => string | undefined,
  first: string | null = null,
): string | null {
  const drawn = ROW_NUMBERED[name];
  if (!drawn) return null;
  const { columns, text } = columnsOf(name, stripComments(body));
  if (!stripLabels(text).trim()) return null;
  const rows = rowsOf(text).map((row) => ({
    ...row,
    known: (row.place >= 0 && row.label && numberOf(row.label)) || null,
  }));
  const anchor = rows.find((row) => row.known !== null) ?? { place: 0, known: first };
  const rowsDrawn = rows.map(({ text: row, place, numbered, known }) => {
    const content = stripLabels(row);
    if (!numbered) return `${content} \\notag`;
    if (place < 0) return content;
    const number = known ?? (anchor.known && countOn(anchor.known, place - anchor.place)) ?? "?";
    return `${content} \\tag{${number}}`;
  });
  return `\\begin{${drawn}}${columns}${rowsDrawn.join(" \\\\ ")}\\end{${drawn}}`;
}

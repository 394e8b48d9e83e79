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

/** The number after `known` by `steps` numbered rows: the last run of digits counts on. */
function countOn(known: string, steps: number): string | null {
  const parts = /^(.*?)(\d+)$/.exec(known);
  return parts ? `${parts[1]}${Number(parts[2]) + steps}` : null;
}

/**
 * What the typesetter is given for a numbered `name` (`align`, `gather` and the like) holding
 * `body`, with each row's number as TeX prints it: a row with `\nonumber` or `\notag` has none;
 * a labelled row has the label's number; the others count on from a row whose number is known,
 * and read "?" while none is. Null for an environment that numbers no rows of its own.
 */
export function rowNumberedSource(
  name: string,
  body: string,
  numberOf: (label: string) => string | undefined,
): string | null {
  const drawn = ROW_NUMBERED[name];
  if (!drawn) return null;
  const code = stripComments(body);
  const columns = name === "alignat" ? (/^\s*(\{\d+\})/.exec(code)?.[1] ?? "{1}") : "";
  const text = name === "alignat" ? code.replace(/^\s*\{\d+\}/, "") : code;
  if (!stripLabels(text).trim()) return null;
  const cuts = [...rowBreaks(text), text.length];
  const rows = cuts.map((cut, index) => text.slice(index ? cuts[index - 1] + 2 : 0, cut));
  // A last row left empty by a closing `\\` is no row.
  if (rows.length > 1 && !rows[rows.length - 1].trim()) rows.pop();
  let numbered = 0;
  const marked = rows.map((row) => {
    if (NO_NUMBER.test(row)) return { row, place: -1, known: null };
    const label = LABEL.exec(row)?.[1].trim();
    return { row, place: numbered++, known: (label && numberOf(label)) ?? null };
  });
  const anchor = marked.find((row) => row.known !== null);
  const rowsDrawn = marked.map(({ row, place, known }) => {
    const content = stripLabels(row);
    if (place < 0) return `${content} \\notag`;
    if (/\\tag\*?\s*\{/.test(row)) return content;
    const number = known ?? (anchor?.known && countOn(anchor.known, place - anchor.place)) ?? "?";
    return `${content} \\tag{${number}}`;
  });
  return `\\begin{${drawn}}${columns}${rowsDrawn.join(" \\\\ ")}\\end{${drawn}}`;
}

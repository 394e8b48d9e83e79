// What a build leaves in its `.aux` and `.bbl` files: label numbers and citation marks.
import { formatCounter } from "../scan/counters";
import type { Range } from "../scan/ranges";
import { Scanner } from "../scan/scanner";

export interface CitationMark {
  /** The printed mark, such as "3" or "Knu84". */
  number: string;
  year: string | null;
  authors: string | null;
}

/** These files are written by programs, and a `%` in them belongs to an address. */
function scan(text: string): Scanner {
  return new Scanner(text, { code: text, gap: "none" });
}

function withoutBraces(text: string): string {
  return text.replace(/[{}]/g, "").trim();
}

function alphabeticMark(text: string): string {
  return withoutBraces(text.replace(/\\[a-zA-Z]+\s*/g, ""));
}

/** The printed value of every label. */
export function readLabels(aux: string): Map<string, string> {
  const scanner = scan(aux);
  const labels = new Map<string, string>();
  for (const { args } of scanner.commands("newlabel", "mm")) {
    const name = args[0].text;
    const value = scanner.group(args[1].contentFrom);
    if (value && !name.endsWith("@cref") && !name.startsWith("tocindent"))
      labels.set(name, withoutBraces(value.text));
  }
  return labels;
}

/** The further `.aux` files that this one reads, in order. */
export function readAuxInputs(aux: string): string[] {
  return Array.from(scan(aux).commands("@input", "m"), ({ args }) => args[0].text);
}

/** The marks that BibTeX styles leave, with year and authors under natbib. */
export function readBibcites(aux: string): Map<string, CitationMark> {
  const scanner = scan(aux);
  const marks = new Map<string, CitationMark>();
  for (const { args } of scanner.commands("bibcite", "mm")) {
    const [key, data] = args;
    const [number, year, authors] = scanner.arguments(data.contentFrom, "mmm")?.args ?? [data];
    marks.set(key.text, {
      number: alphabeticMark(number.text),
      year: (year && withoutBraces(year.text.replace(/\\natexlab\s*/, ""))) || null,
      authors: (authors && withoutBraces(authors.text)) || null,
    });
  }
  return marks;
}

function entryList(bbl: Scanner, context: string | undefined): Range | null {
  const lists = [...bbl.commands("datalist", "om")].filter(
    ({ options }) => options[0]?.text === "entry",
  );
  const list = lists.find(({ args }) => args[0].text === context) ?? lists.at(0);
  if (!list) return null;
  const end = bbl.text.indexOf("\\enddatalist", list.to);
  return { from: list.to, to: end < 0 ? bbl.text.length : end };
}

function biblatexMark(fields: ReadonlyMap<string, string>, index: number): CitationMark {
  const label = fields.get("labelalpha");
  const extra = formatCounter(Number(fields.get("extraalpha")) || 0, "alph");
  return {
    number: label === undefined ? String(index + 1) : alphabeticMark(label) + extra,
    year: fields.get("labelyear") ?? fields.get("year") ?? null,
    authors: null,
  };
}

/** The marks of the biblatex entry list that the document uses. */
export function readBblLabels(bbl: string, aux: string): Map<string, CitationMark> {
  const scanner = scan(bbl);
  const list = entryList(scanner, scan(aux).first("abx@aux@refcontext", "m")?.args[0].text);
  const entries: { key: string; fields: Map<string, string> }[] = [];
  for (const { name, args } of list ? scanner.commands(["entry", "field"], "m", list) : []) {
    if (name === "entry") entries.push({ key: args[0].text, fields: new Map() });
    else entries.at(-1)?.fields.set(args[0].text, scanner.group(args[0].to)?.text ?? "");
  }
  return new Map(entries.map(({ key, fields }, index) => [key, biblatexMark(fields, index)]));
}

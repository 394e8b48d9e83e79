// BibTeX entries for the items of a hand-written reference list.

import { collapseSpace } from "../scan/characters";
import { stripComments } from "../scan/comments";
import { splitList } from "../scan/lists";
import { Scanner } from "../scan/scanner";

type Fields = Record<string, string | undefined>;

export interface ConvertedItems {
  entries: string[];
  /** The keys of the items that could not be read. */
  failed: string[];
}

const YEAR = /\b(?:1[5-9]|20)\d\d(?=[a-z]?\b)/g;
const TRAILING_YEAR = /[\s,.]*\(?\b(?:1[5-9]|20)\d\d[a-z]?\)?$/;
const DOI = /\b10\.\d{4,9}\/[^\s{}]*[^\s{}.,;]/;
const EMPHASIS = /^(?:\\(?:emph|textit)\s*\{|\{\\(?:em|it|itshape)\s+)/;
const INITIALS = /^(?:(?:\p{Lu}|\{[^{}]*\})\.[\s~-]*)+$|^\p{Lu}$/u;
/** Commands that only style or space their text. Accents and special letters are none of them. */
const STYLING =
  /\\(?:emph|text(?:bf|it|sc|rm|sf|tt)|em|it|bf|sc|rm|[a-z]+(?:shape|series)|penalty\d*|natexlab)(?![a-zA-Z])\s*/g;
const NAME_SEPARATOR = /,|\s(?:and|\\&)\s/;
const ISSUE =
  /^[\s,]*(?:vol\.\s*)?(\d+)\s*(?:\(([^()]+)\))?(?:\s*[:,]\s*(?:pp?\.\s*)?(\w+(?:\s*[-–]+\s*\w+)?))?/;

const tidy = (text: string) =>
  collapseSpace(text.replace(/(?<!\\)~/g, " ")).replace(/^[\s,.]+|[\s,.]+$/g, "");

function unstyled(text: string): string {
  const bare = tidy(text.replace(STYLING, ""));
  const group = new Scanner(bare).group(0);
  return group?.to === bare.length && !group.text.startsWith("\\") ? tidy(group.text) : bare;
}

/** The emphasised text that `text` starts with, and what follows it. */
function leadingEmphasis(text: string): { inside: string; rest: string } | null {
  const group = EMPHASIS.test(text) ? new Scanner(text).group(text.indexOf("{")) : null;
  return group && { inside: unstyled(group.text), rest: text.slice(group.to) };
}

function readAuthors(part: string): string {
  const text = collapseSpace(part.replace(STYLING, "").replace(/(?<!\\)~/g, " "));
  const listed = text.replace(/,?\s+et al\.?/, " and others").replace(/(?<=[\p{Ll}}])\.$/u, "");
  const names: string[] = [];
  for (const piece of splitList(listed, NAME_SEPARATOR)) {
    if (INITIALS.test(piece) && names.length > 0) names[names.length - 1] += `, ${piece}`;
    else if (/\p{L}/u.test(piece)) names.push(piece);
  }
  return names.join(" and ");
}

function readPublication(title: string, rest: string): [type: string, fields: Fields] {
  const undated = tidy(rest).replace(TRAILING_YEAR, "");
  if (rest.startsWith("In ")) return ["inproceedings", { booktitle: unstyled(undated.slice(3)) }];
  if (leadingEmphasis(title)) return ["book", { publisher: unstyled(undated) }];
  const journal = leadingEmphasis(undated);
  if (!journal) return ["misc", { note: tidy(rest) }];
  const numbers = journal.rest.replace(STYLING, "");
  const [read = "", volume, number, pages] = ISSUE.exec(numbers) ?? [];
  const note = tidy(tidy(numbers.slice(read.length)).replace(TRAILING_YEAR, ""));
  const range = pages?.replace(/\s*[-–]+\s*/, "--");
  return ["article", { journal: journal.inside, volume, number, pages: range, note }];
}

function convertItem(key: string, label: string, text: string): string | null {
  const [names, title, ...others] = text.split(/\\newblock(?![a-zA-Z])/).map(collapseSpace);
  if (!/^[^\s,{}]+$/.test(key) || !title) return null;
  const [type, publication] = readPublication(title, others.join(" "));
  const fields: Fields = {
    author: readAuthors(names),
    title: unstyled(title),
    ...publication,
    year: label.match(YEAR)?.[0] ?? text.replace(DOI, "").match(YEAR)?.at(-1),
    doi: DOI.exec(text)?.[0],
  };
  const lines = Object.entries(fields).flatMap(([name, value]) =>
    value ? `  ${name} = {${value}}` : [],
  );
  return `@${type}{${key},\n${lines.join(",\n")}\n}`;
}

/** Converts the items in `body`, the content of a `thebibliography` environment. */
export function convertBibitems(body: string): ConvertedItems {
  const text = stripComments(body);
  const items = [...new Scanner(text).commands("bibitem", "om")];
  const converted: ConvertedItems = { entries: [], failed: [] };
  items.forEach(({ to, options: [label], args: [{ text: written }] }, index) => {
    const key = written.trim();
    const entry = convertItem(key, label?.text ?? "", text.slice(to, items.at(index + 1)?.from));
    if (entry) converted.entries.push(entry);
    else converted.failed.push(key || "an item without a key");
  });
  return converted;
}

// Reads the title page's data out of LaTeX, whether a person or a preset wrote it.

import { applyChanges } from "../scan/changes";
import { collapseSpace } from "../scan/characters";
import { commentStart, stripComments } from "../scan/comments";
import { type Environment, findEnvironment } from "../scan/document";
import { lineEnd } from "../scan/lines";
import { splitList } from "../scan/lists";
import { type Command, findCommands, Scanner } from "../scan/scanner";
import type { DocumentMeta } from "./meta";
import { readAuthors, readFrontMatterAuthors } from "./read-authors";
import { ABSTRACT_CHAPTER, KEYWORDS_LEAD } from "./render-free-layouts";

const KEYWORD_ENVIRONMENTS = ["IEEEkeywords", "keyword", "keywords"];
const KEYWORD_SEPARATOR = /\\(?:and|sep)(?![a-zA-Z])|[,;]/y;

/** The argument without comments, one of which could hide the brace that is written after it. */
export function argumentValue({ args: [{ text }] }: Command): string {
  return commentStart(text) < 0 ? text.trim() : collapseSpace(stripComments(text));
}

type Environments = ReadonlyMap<string, Environment>;

/** The first of each environment that a title page can have, found in one pass over the text. */
function titleEnvironments(scanner: Scanner): Environments {
  const wanted = new Set(["abstract", "frontmatter", ...KEYWORD_ENVIRONMENTS]);
  const found = new Map<string, Environment>();
  for (const begin of scanner.commands("begin", "m")) {
    const name = begin.args[0].code.trim();
    if (!wanted.delete(name)) continue;
    const environment = findEnvironment(scanner, name, begin.from);
    if (environment) found.set(name, environment);
    if (wanted.size === 0) break;
  }
  return found;
}

function environmentText(scanner: Scanner, environments: Environments, name: string) {
  const environment = environments.get(name);
  return environment?.end ? scanner.text.slice(environment.body.from, environment.body.to) : null;
}

/** The text after `lead`, up to the position that `endFrom` finds. */
function textAfter(scanner: Scanner, lead: string, endFrom: (from: number) => number) {
  const at = scanner.code.indexOf(lead);
  return at < 0 ? null : scanner.text.slice(at + lead.length, endFrom(at + lead.length));
}

function readAbstract(scanner: Scanner, environments: Environments): string | undefined {
  const to = scanner.text.length;
  const beforeContents = (from: number) =>
    scanner.first(["tableofcontents", "mainmatter"], "", { from, to })?.from ?? to;
  const text =
    environmentText(scanner, environments, "abstract") ??
    textAfter(scanner, ABSTRACT_CHAPTER, beforeContents);
  // Springer's classes have the keywords inside the abstract.
  return text === null ? undefined : applyChanges(text, findCommands(text, "keywords", "m")).trim();
}

function readKeywords(scanner: Scanner, environments: Environments): string[] | undefined {
  const text =
    KEYWORD_ENVIRONMENTS.map((name) => environmentText(scanner, environments, name)).find(
      Boolean,
    ) ??
    scanner.first("keywords", "om")?.args[0].text ??
    textAfter(scanner, KEYWORDS_LEAD, (from) => lineEnd(scanner.text, from));
  return text === null ? undefined : splitList(stripComments(text), KEYWORD_SEPARATOR);
}

/** The members that the scanned text gives; the others are left out. */
export function readMeta(scanner: Scanner): Partial<DocumentMeta> {
  const [title, date] = ["title", "date"].map((name) => {
    const command = scanner.first(name, "om");
    return command ? argumentValue(command) : undefined;
  });
  const authors = [...scanner.commands("author", "om")];
  const environments = titleEnvironments(scanner);
  const frontMatter = environments.get("frontmatter");
  const found = {
    // The note that such a mark points to doesn't outlive the front matter.
    title: title && applyChanges(title, findCommands(title, "tnoteref", "m")),
    authors: frontMatter
      ? readFrontMatterAuthors(scanner, frontMatter)
      : authors.flatMap(readAuthors),
    date,
    abstract: readAbstract(scanner, environments),
    keywords: readKeywords(scanner, environments),
  };
  return Object.fromEntries(Object.entries(found).filter(([, value]) => value?.length));
}

import { readBibEntries, type BibEntry } from "./entries";

export interface Identifier {
  kind: "doi" | "arxiv";
  value: string;
}

const DOI = /10\.\d{4,9}\/[^\s"<>]+/;
const ARXIV_DOI_PREFIX = "10.48550/arxiv.";
const NEW_STYLE = /(?<![\d.])(\d{4}\.\d{4,5})(?:v\d+)?(?!\d)/;
const OLD_STYLE = /(?<![a-zA-Z-])([a-zA-Z-]+(?:\.[A-Z]{2})?\/\d{7})(?:v\d+)?/;

function arxivNumber(text: string): string | null {
  const mentioned = /arxiv/i.test(text);
  const bare = text.replace(/10\.48550\/arxiv\./gi, "");
  const newStyle = NEW_STYLE.exec(bare);
  if (newStyle && (mentioned || newStyle.index === 0)) return newStyle[1];
  const oldStyle = OLD_STYLE.exec(bare);
  return oldStyle && (mentioned || oldStyle[0] === bare) ? oldStyle[1] : null;
}

/** The DOI or arXiv identifier in pasted text, such as a link. */
export function recogniseIdentifier(pasted: string): Identifier | null {
  const text = pasted.trim();
  const found = DOI.exec(text)?.[0].toLowerCase();
  // In a link the address's query and fragment follow the DOI; a DOI on its own keeps every mark.
  const doi = /^[a-z][a-z+.-]*:\/\//i.test(text) ? found?.replace(/[?#].*$/, "") : found;
  if (doi && !doi.startsWith(ARXIV_DOI_PREFIX))
    return { kind: "doi", value: doi.replace(/[.,;)\]]+$/, "") };
  const value = arxivNumber(text);
  return value === null ? null : { kind: "arxiv", value };
}

/** The first entry of a `.bib` text that is the work `identifier` names. */
export function findEntryByIdentifier(bib: string, { kind, value }: Identifier): BibEntry | null {
  const wanted = value.toLowerCase();
  const isWanted = ({ doi, eprint }: BibEntry) =>
    kind === "doi"
      ? doi === wanted
      : eprint?.replace(/v\d+$/, "") === wanted || doi === ARXIV_DOI_PREFIX + wanted;
  return [...readBibEntries(bib).values()].find(isWanted) ?? null;
}

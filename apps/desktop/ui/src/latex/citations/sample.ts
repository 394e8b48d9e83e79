import { readBibEntries } from "../bibtex/entries";
import type { CitationFamily } from "../presets/citation-styles";
import { STARTER_BIBLIOGRAPHY } from "../presets/starter";
import { formatCitation } from "./in-text";
import { alphabeticLabel } from "./labels";
import { formatFootnote, formatReference, referenceMarker } from "./reference";
import type { RichText } from "./rich-text";

export interface FamilySample {
  /** A sentence with a citation. */
  text: string;
  /** The footnote that it makes, in a notes style. */
  note: RichText | null;
  marker: string;
  reference: RichText;
}

const SENTENCE = "Good typesetting takes care";

function citingSentence({ id, kind }: CitationFamily, citation: string): string {
  if (kind === "notes") return `${SENTENCE}.${citation}`;
  return id === "nature" ? `${SENTENCE}${citation}.` : `${SENTENCE} ${citation}.`;
}

/** How the family cites and lists one book. */
export function familySample(family: CitationFamily): FamilySample {
  const [entry] = readBibEntries(STARTER_BIBLIOGRAPHY).values();
  const label = family.kind === "alphabetic" ? alphabeticLabel(entry) : "1";
  return {
    text: citingSentence(family, formatCitation([{ key: entry.key, entry, label }], family)),
    note: family.kind === "notes" ? formatFootnote(entry) : null,
    marker: referenceMarker(family, label),
    reference: formatReference(entry, family),
  };
}

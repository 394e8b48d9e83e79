import type { CitationFamily } from "../presets/citation-styles";
import { splitList } from "../scan/lists";
import { findCommands, Scanner } from "../scan/scanner";
import { blankInert } from "../scan/verbatim";
import { CITATION_COMMANDS } from "../syntax/vocabulary";
import { TEXTUAL_COMMANDS } from "./in-text";
import {
  type Bibliography,
  type BuildMarks,
  citationLabels,
  entriesOf,
  sortedByName,
} from "./labels";
import { formatReference, referenceMarker } from "./reference";
import type { RichText } from "./rich-text";

export interface ReferenceList {
  style: "numeric" | "authoryear";
  /** The family's label as it stands inside a sentence. */
  styleName: string;
  files: string[];
  entries: { key: string; marker: string; parts: RichText }[];
}

export interface CitingProject {
  family: CitationFamily;
  /** The main file's text. */
  root: string;
  /** As `listedKeys` gives them. */
  keys: readonly string[];
  bibliography: Bibliography;
  /** The project's `.bib` files. */
  bibFiles: readonly string[];
  marks?: BuildMarks;
}

const LISTING_COMMANDS = [...CITATION_COMMANDS, ...TEXTUAL_COMMANDS, "nocite"];
/** The families whose label is a description rather than a proper name. */
const GENERIC_FAMILIES = ["authoryear", "numeric", "alphabetic"];

function citedKeys(text: string): string[] {
  const commands = new Scanner(text, { code: blankInert(text) }).commands(LISTING_COMMANDS, "oom");
  return [...commands].flatMap((command) => splitList(command.args[0].code));
}

/** The keys that the texts cite, in order and once each; then all others after a `\nocite{*}`. */
export function listedKeys(texts: readonly string[], bibliography: Bibliography): string[] {
  return listedOnce(texts.flatMap(citedKeys), bibliography);
}

/** The keys cited, in order and once each; then all others after a `\nocite{*}`. */
export function listedOnce(keys: readonly string[], bibliography: Bibliography): string[] {
  const cited = new Set(keys);
  return cited.delete("*") ? [...new Set([...cited, ...bibliography.keys()])] : [...cited];
}

function namedBibFiles(root: string): string[] {
  const names = findCommands(root, ["bibliography", "addbibresource"], "om")
    .flatMap((command) => splitList(command.args[0].code))
    .map((name) => (name.endsWith(".bib") ? name : `${name}.bib`));
  return [...new Set(names)];
}

export function referenceList(project: CitingProject): ReferenceList {
  const { family, keys, bibliography } = project;
  const labels = citationLabels(family, keys, bibliography, project.marks);
  const cited = entriesOf(keys, bibliography);
  const listed =
    family.kind === "numeric"
      ? cited.sort((a, b) => Number(labels.get(a.key)) - Number(labels.get(b.key)))
      : sortedByName(cited);
  const named = namedBibFiles(project.root);
  return {
    style: family.kind === "numeric" || family.kind === "alphabetic" ? "numeric" : "authoryear",
    styleName: GENERIC_FAMILIES.includes(family.id) ? family.label.toLowerCase() : family.label,
    files: named.length > 0 ? named : [...project.bibFiles],
    entries: listed.map((entry) => ({
      key: entry.key,
      marker: referenceMarker(family, labels.get(entry.key) ?? ""),
      parts: formatReference(entry, family),
    })),
  };
}

import families from "./citation-families.json";
import setups from "./citation-setups.json";
import type { PackageUse } from "../preamble/packages";

export const CITATION_GROUPS = [
  { id: "authoryear", label: "Author and year" },
  { id: "numbered", label: "Numbered" },
  { id: "notes", label: "Notes" },
  { id: "other", label: "Other" },
] as const;

export const TOOL_NAMES = { biber: "biblatex and Biber", bibtex: "BibTeX" } as const;
export type CitationTool = keyof typeof TOOL_NAMES;

/** How citations and references look, whichever tool makes them. */
export interface CitationFamily {
  id: string;
  label: string;
  description: string;
  group: (typeof CITATION_GROUPS)[number]["id"];
  kind: "authoryear" | "numeric" | "notes" | "alphabetic";
  /** The order of the reference list. */
  order: "name" | "cited";
  /** The style's name in an export. */
  exportStyle: string;
  /** Stands in for "LABEL citations" where that would read badly. */
  heading?: string;
}

/** One way to get a family's look out of TeX. */
export interface CitationSetup {
  value: string;
  family: string;
  tool: CitationTool;
  /** What the TeX distribution must have. */
  files: string[];
  packages: PackageUse[];
  lines: string[];
  /** The `.bst` style of a BibTeX setup. */
  bibliographyStyle?: string;
}

export const CITATION_FAMILIES = families as readonly CitationFamily[];
export const CITATION_SETUPS = setups as readonly CitationSetup[];

const FALLBACK_BIBTEX_SETUP = "chicago-authordate-bibtex";

/** The family `id`; the first one for an unknown id. */
export function citationFamily(id: string): CitationFamily {
  return CITATION_FAMILIES.find((family) => family.id === id) ?? CITATION_FAMILIES[0];
}

/** The setup stored as `value`; the default one for an unknown value. */
export function citationSetup(value: string): CitationSetup {
  return CITATION_SETUPS.find((setup) => setup.value === value) ?? CITATION_SETUPS[0];
}

export function setupForTool(family: string, tool: CitationTool): CitationSetup | null {
  return CITATION_SETUPS.find((setup) => setup.family === family && setup.tool === tool) ?? null;
}

/** The nearest setup that works without Biber; null for one that already does. */
export function bibtexAlternative(setup: CitationSetup): CitationSetup | null {
  if (setup.tool === "bibtex") return null;
  return setupForTool(setup.family, "bibtex") ?? citationSetup(FALLBACK_BIBTEX_SETUP);
}

/** The setup that choosing `family` stands for on this computer. */
export function setupForFamily(family: string, biberAvailable: boolean): CitationSetup {
  const biber = setupForTool(family, "biber");
  const bibtex = setupForTool(family, "bibtex");
  return (biberAvailable ? (biber ?? bibtex) : (bibtex ?? biber)) ?? CITATION_SETUPS[0];
}

export function familyHeading(family: CitationFamily): string {
  return family.heading ?? `${family.label} citations`;
}

import { citationSetup } from "./citation-styles";
import { bibtexCommands, type Rendering } from "./rendering";

export const BIBLATEX_PACKAGES = ["biblatex", "biblatex-chicago"];

const PRINT_BIBLIOGRAPHY = "\\printbibliography";

/** With these, a text written for biblatex also builds with BibTeX. */
const BIBLATEX_ALIASES = [
  "\\providecommand{\\parencite}{\\citep}",
  "\\providecommand{\\textcite}{\\citet}",
  "\\providecommand{\\autocite}{\\citep}",
];

/**
 * Adds the chosen citation setup to the preamble and answers the commands that print the list.
 * A citation package of the user's own wins over the choice.
 */
export function renderBibliography({ values, bibFiles, preamble }: Rendering): string {
  if (BIBLATEX_PACKAGES.some((name) => preamble.userLoads(name))) return PRINT_BIBLIOGRAPHY;
  if (preamble.userLoads("natbib")) return bibtexCommands("plainnat", bibFiles);
  if (preamble.userLoads("apacite")) return bibtexCommands("apacite", bibFiles);
  if (bibFiles.length === 0) return "";

  const setup = citationSetup(values.citations);
  preamble.useAll(setup.packages);
  preamble.add(...setup.lines);
  if (setup.bibliographyStyle) {
    preamble.add(...BIBLATEX_ALIASES);
    return bibtexCommands(setup.bibliographyStyle, bibFiles);
  }
  preamble.add(...bibFiles.map((file) => `\\addbibresource{${file}}`));
  return PRINT_BIBLIOGRAPHY;
}

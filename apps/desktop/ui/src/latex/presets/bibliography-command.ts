import { normaliseValues } from "./options";
import { readPresetRecord } from "./record";
import { BIBLATEX_PACKAGES } from "./render-bibliography";
import { bibtexCommands } from "./rendering";
import { Survey } from "./survey";

/** The lines that print the references of `bibFile` in the document whose main file is `text`. */
export function bibliographyCommand(text: string, bibFile: string): string {
  const packages = new Survey(text).ownPackages();
  const record = readPresetRecord(text);
  if (record) {
    const { preset, options, meta } = record;
    const context = { bibFiles: [bibFile], userPackages: packages };
    return preset
      .render(normaliseValues(preset.options, options), meta, context)
      .bibliography.trim();
  }
  if (BIBLATEX_PACKAGES.some((name) => packages.includes(name))) return "\\printbibliography";
  return bibtexCommands(packages.includes("natbib") ? "plainnat" : "plain", [bibFile]);
}

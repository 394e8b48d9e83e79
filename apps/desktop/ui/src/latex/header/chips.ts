// The short texts that sum up a document's layout.

import { familyHeading } from "../presets/citation-styles";
import { declaredFamily } from "../presets/document-family";
import { normaliseValues } from "../presets/options";
import type { PresetRecord } from "../presets/record";
import { joinPresent } from "../presets/rendering";
import { readDocumentClass, readPackages } from "../scan/document";
import type { Scanner } from "../scan/scanner";
import names from "./chip-names.json";
import type { TitleCommands } from "./title-commands";

const CLASS_NAMES = new Map(Object.entries(names.classes));
const SEPARATOR = " · ";

function presetChips({ preset, options }: PresetRecord): string[] {
  const values = normaliseValues(preset.options, options);
  const shown = (id: string) => {
    const spec = preset.options.find((option) => option.id === id);
    if (spec?.kind === "number") return `${values[id]} ${spec.unit}`;
    return spec?.choices.find((choice) => choice.value === values[id])?.label ?? "";
  };
  return [`${preset.name} layout`, joinPresent(["paper", "size", "font"].map(shown), SEPARATOR)];
}

function classChips(preamble: Scanner, packages: string[]): string[] {
  const { name = "", options = [] } = readDocumentClass(preamble) ?? {};
  const paper = options.find((option) => /^\w+paper$/.test(option))?.replace(/paper$/, "") ?? "";
  const size = options.find((option) => /^\d+pt$/.test(option))?.replace("pt", " pt") ?? "";
  const font = names.fonts.find((rule) => rule.packages.some((used) => packages.includes(used)));
  const look = [
    paper === "letter" ? "US Letter" : paper.toUpperCase(),
    size,
    font?.name ?? (name === "beamer" ? "" : "Computer Modern"),
  ];
  return [name && `${CLASS_NAMES.get(name) ?? name} class`, joinPresent(look, SEPARATOR)];
}

export function layoutChips(
  { whole, preamble }: TitleCommands,
  record: PresetRecord | null,
): string[] {
  const packages = readPackages(preamble).map(({ name }) => name);
  const chips = record ? presetChips(record) : classChips(preamble, packages);
  if (packages.length > 0) {
    chips.push(packages.length === 1 ? "1 package" : `${packages.length} packages`);
  }
  const family = declaredFamily(whole);
  if (family) chips.push(familyHeading(family));
  return chips.filter(Boolean);
}

import type { RegionKind } from "../generated-regions";
import { CITATION_COMMANDS } from "../syntax/vocabulary";
import type { PresetChoice } from "./apply";
import { bibtexAlternative, citationFamily, type CitationSetup } from "./citation-styles";
import type { Author } from "./meta";
import { chosenSetup, type Preset, PRESETS } from "./presets";
import { Survey } from "./survey";

export interface PresetWarning {
  severity: "warning" | "info";
  message: string;
  /** The option that can put it right. */
  option?: string;
}

const BLOCK_NAMES: Record<RegionKind, string> = {
  PREAMBLE: "preamble",
  TITLE: "title block",
  BIBLIOGRAPHY: "bibliography commands",
};

const warning = (message: string): PresetWarning => ({ severity: "warning", message });
const info = (message: string): PresetWarning => ({ severity: "info", message });

function* classMismatches(survey: Survey, preset: Preset): Generator<string> {
  if (!preset.chapters && survey.own.first("chapter", "", survey.body)) {
    yield `${preset.name} has no chapters, so the \\chapter commands in this document won't build.`;
  }
  const loaded = survey.ownPackages();
  for (const name of preset.forbiddenPackages.filter((forbidden) => loaded.includes(forbidden))) {
    yield `${preset.className} doesn't work with the ${name} package. Remove it from your preamble.`;
  }
}

function* foreignCommands(survey: Survey, preset: Preset): Generator<string> {
  const others = PRESETS.filter(({ id }) => id !== preset.id);
  // One pass finds them all, in the order of their first use.
  const commands = survey.own.commands(others.flatMap((other) => other.ownCommands));
  const used = new Set(Array.from(commands, (command) => command.name));
  for (const other of others) {
    for (const name of used) {
      if (other.ownCommands.includes(name)) yield `\\${name} only exists in ${other.className}.`;
    }
  }
}

function biberAdvice(setup: CitationSetup): string {
  const alternative = bibtexAlternative(setup);
  if (!alternative) return "Pick a BibTeX citation style";
  if (alternative.family === setup.family) return "Switch to its BibTeX version";
  return `Switch to ${citationFamily(alternative.family).label} with BibTeX`;
}

/** Tied to the option "citations", whose picker says this itself. */
function missingBiber(setup: CitationSetup): PresetWarning {
  const need = `${citationFamily(setup.family).label} needs Biber, which isn't working on this computer.`;
  return { ...warning(`${need} ${biberAdvice(setup)}, or reinstall Biber.`), option: "citations" };
}

/** What the user should know before `choice` is applied to the document. */
export function presetWarnings(
  text: string,
  { preset, options = {}, meta, bibFiles }: PresetChoice,
  biberAvailable: boolean,
): PresetWarning[] {
  const survey = new Survey(text);
  const found = [...classMismatches(survey, preset)].map(warning);
  const setup = chosenSetup(preset, options);
  if (!biberAvailable && setup?.tool === "biber") found.push(missingBiber(setup));
  found.push(...[...foreignCommands(survey, preset)].map(warning));
  for (const { kind } of survey.blocks.filter((block) => block.edited)) {
    const replaced = `Your edits to the managed ${BLOCK_NAMES[kind]} will be replaced.`;
    found.push(info(`${replaced} The title, abstract and keywords are kept.`));
  }
  // Reading the metadata takes a pass over the text, and only ACM needs it.
  const countryMissing = (author: Author) => author.affiliation !== "" && !author.country;
  if (preset.id === "acm" && (meta ?? survey.meta()).authors.some(countryMissing)) {
    found.push(warning("ACM needs a country for every affiliation. Add one to each author."));
  }
  if (bibFiles.length === 0 && survey.own.first(CITATION_COMMANDS, "", survey.body)) {
    found.push(
      info(
        "The document cites sources, but the project has no .bib file, so no bibliography is added.",
      ),
    );
  }
  return found;
}

import { figurePanels } from "@/latex/blocks/figure-panels";
import { readBlocks } from "@/latex/blocks/read-blocks";
import { isGermanDocument } from "@/latex/citations/german";
import { noteNumbers } from "@/latex/citations/note-numbers";
import { listedKeys } from "@/latex/citations/reference-list";
import { HeaderProvider } from "@/latex/header/header";
import { parsePreamble } from "@/latex/preamble/read";
import { applyPreset } from "@/latex/presets/apply";
import { documentFamily } from "@/latex/presets/document-family";
import { PRESETS } from "@/latex/presets/presets";
import { presetWarnings } from "@/latex/presets/warnings";

const ignore = () => undefined;
const header = new HeaderProvider({
  path: () => "main.tex",
  definitions: () => new Map(),
  bibFiles: () => [],
  openLayout: ignore,
  openDefinition: ignore,
  editDefinition: ignore,
});
const choice = { preset: PRESETS[0], bibFiles: ["refs.bib"] };

/** The readers of a document's layout and blocks, for the checks that hold for all of them. */
export const LAYOUT_READERS: Record<string, (text: string) => unknown> = {
  blocks: readBlocks,
  "figure panels": figurePanels,
  preamble: parsePreamble,
  header: (text) => header.read(text),
  "applying a preset": (text) => applyPreset(text, choice),
  "preset warnings": (text) => presetWarnings(text, choice, true),
  "citation family": documentFamily,
  "cited keys": (text) => listedKeys([text], new Map()),
  "footnote numbers": noteNumbers,
  "citation language": isGermanDocument,
};

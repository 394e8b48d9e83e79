import { prepareEntry } from "@/latex/bibtex/adding";
import { readBibEntries } from "@/latex/bibtex/entries";
import { recogniseIdentifier } from "@/latex/bibtex/identifiers";
import { figurePanels } from "@/latex/blocks/figure-panels";
import { readBlocks } from "@/latex/blocks/read-blocks";
import { isGermanDocument } from "@/latex/citations/german";
import { noteNumbers } from "@/latex/citations/note-numbers";
import { listedKeys } from "@/latex/citations/reference-list";
import { computeFile } from "@/latex/document/model";
import { HeaderProvider } from "@/latex/header/header";
import { parsePreamble } from "@/latex/preamble/read";
import { applyPreset } from "@/latex/presets/apply";
import { documentFamily } from "@/latex/presets/document-family";
import { PRESETS } from "@/latex/presets/presets";
import { presetWarnings } from "@/latex/presets/warnings";
import {
  readAuxInputs,
  readBblLabels,
  readBibcites,
  readLabels,
} from "@/latex/readers/build-marks";
import { mathMacros, mergeDefinitions, readDefinitions } from "@/latex/readers/definitions";
import { readOutline, readTitle } from "@/latex/readers/outline";
import { countWords } from "@/latex/readers/word-count";
import { expandMacros } from "@/latex/scan/expansion";
import { referenceContext, referenceEdits } from "@/latex/references";
import { acceptMarks, reviewMarks } from "@/latex/review-marks";
import { parseLatex } from "@/latex/syntax/parser";
import { acronymDefinitions } from "@/latex/visual/acronyms";
import { walkText } from "@/latex/visual/walk";

const definitionsOf = (text: string) => mergeDefinitions([readDefinitions({ path: "", text })]);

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

/** The readers that take a whole file, by name. Each must accept any text. */
export const TEXT_READERS: Record<string, (text: string) => unknown> = {
  "syntax tree": parseLatex,
  "word count": countWords,
  outline: (text) => [readOutline(text), readTitle(text)],
  definitions: (text) => [definitionsOf(text), mathMacros(text)],
  "macro expansion": (text) => expandMacros(text, definitionsOf(text)),
  acronyms: (text) => acronymDefinitions(text, ""),
  "document model": (text) => computeFile("main.tex", text),
  "parse and visual walk": (text) => walkText(text, { definitions: definitionsOf(text) }),
  "review marks": (text) => acceptMarks(text, reviewMarks(text), true),
  "path references": (text) =>
    referenceEdits(
      text,
      { from: "a", to: "b" },
      referenceContext({ path: "main.tex", text }, ["a/x.tex"]),
    ),
  "build marks": (text) => [readLabels(text), readBibcites(text), readAuxInputs(text)],
  "biblatex marks": (text) => readBblLabels(text, text),
  BibTeX: readBibEntries,
  "entry to add": (text) => [recogniseIdentifier(text), prepareEntry(text, text)],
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

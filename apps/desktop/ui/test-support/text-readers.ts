import { readBibEntries } from "@/latex/bibtex/entries";
import { computeFile } from "@/latex/document/model";
import { readBibcites, readLabels } from "@/latex/readers/build-marks";
import { mathMacros, mergeDefinitions, readDefinitions } from "@/latex/readers/definitions";
import { readOutline } from "@/latex/readers/outline";
import { countWords } from "@/latex/readers/word-count";
import { referenceContext, referenceEdits } from "@/latex/references";
import { acceptMarks, reviewMarks } from "@/latex/review-marks";
import { parseLatex } from "@/latex/syntax/parser";
import { acronymDefinitions } from "@/latex/visual/acronyms";
import { walkText } from "@/latex/visual/walk";

const definitionsOf = (text: string) => mergeDefinitions([readDefinitions({ path: "", text })]);

/** The readers that take a whole file, by name. Each must accept any text. */
export const TEXT_READERS: Record<string, (text: string) => unknown> = {
  "syntax tree": parseLatex,
  "word count": countWords,
  outline: readOutline,
  definitions: (text) => [definitionsOf(text), mathMacros(text)],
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
  "build marks": (text) => [readLabels(text), readBibcites(text)],
  BibTeX: readBibEntries,
};
